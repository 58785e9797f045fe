// A real machine checked with the installed files, as the manual page's
// recipe sets it up, with disk images standing in for /dev/sda and its
// first partition; and the machine itself without DOSPC.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "installed_tree.h"
#include "pty_screen.h"

namespace installtest {
namespace {

constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kVolumeStart = 63;
const std::string kAllClear = "ALL APPEARS TO BE OK \xFB";

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
}

// The shell lines of the manual page between its recipe markers, the roff
// escapes they use turned back into the characters they stand for.
std::string ManualRecipe(const std::string& page) {
  const std::string begin = ".\\\" recipe-begin\n";
  const std::size_t start = page.find(begin);
  const std::size_t end = page.find(".\\\" recipe-end\n");
  if (start == std::string::npos || end == std::string::npos || end < start) {
    return {};
  }
  std::string recipe = page.substr(start + begin.size(), end - start - begin.size());
  ReplaceAll(recipe, "\\(aq", "'");
  ReplaceAll(recipe, "\\-", "-");
  ReplaceAll(recipe, "\\e", "\\");
  return recipe;
}

// The real machine's paths in the recipe and the example PC.INI, moved below
// the test's folder: the prefix, the PC folder, the home directory and the
// devices.
std::vector<std::pair<std::string, std::string>> MovedPaths(const InstalledTree& tree) {
  const std::string home = tree.Scratch("var/lib/baitward");
  const std::string disk = tree.Scratch("hd0.disk");
  return {{"P=/usr/local", "P=" + tree.Prefix()},
          {"C:\\var\\lib\\baitward", DosPathOnRoot(home)},
          {"/var/lib/baitward", home},
          {"/etc/baitward", tree.Scratch("etc/baitward")},
          {"/dev/sda1", disk + "@" + std::to_string(kVolumeStart)},
          {"/dev/sda", disk}};
}

std::string Moved(std::string text, const InstalledTree& tree) {
  for (const auto& [from, to] : MovedPaths(tree)) {
    ReplaceAll(text, from, to);
  }
  return text;
}

e2e::TerminalResult RunScript(const InstalledTree& tree, const std::string& script,
                              const std::string& dosPc) {
  e2e::TerminalRun run;
  run.argv = {"/bin/sh", "-ec", script};
  run.workingDirectory = tree.Scratch("");
  run.environment = {{"PATH", tree.Path("bin") + ":/usr/bin:/bin"}, {"DOSPC", dosPc}};
  // No key comes, as under cron: a key wait that a run should not reach
  // ends it at once.
  run.standardInputFile = "/dev/null";
  run.timeoutMs = 60000;
  return e2e::RunInTerminal(run);
}

TEST(RealMachine, TheManualsRecipeEndsAllClear) {
  if (!BAITWARD_HAS_BWSETUP) {
    GTEST_SKIP() << "the recipe writes FILELIST.INI with bwsetup, which this tree does not build";
  }
  const InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.error();
  const std::string disk = ReadFile(std::string(BAITWARD_DEMO_PC_DIR) + "/hd0.disk");
  ASSERT_GT(disk.size(), (kVolumeStart + 1) * kSectorSize);
  WriteFile(tree.Scratch("hd0.disk"), disk);
  // The user's edit of PC.INI: the devices of this machine, uncommented.
  const std::string example = tree.Path("share/baitward/PC.INI");
  std::string edited = Moved(ReadFile(example), tree);
  ReplaceAll(edited, "\n;C = ", "\nC = ");
  ReplaceAll(edited, "\n;80 = ", "\n80 = ");
  WriteFile(example, edited);
  const std::string recipe = ManualRecipe(GunzippedFile(tree.Path("share/man/man1/baitward.1.gz")));
  ASSERT_NE(recipe.find("baitward /CREATE\nbaitward\n"), std::string::npos) << recipe;

  const e2e::TerminalResult result = RunScript(tree, Moved(recipe, tree), "");
  ASSERT_EQ(result.exitStatus, 0) << result.Describe();
  EXPECT_TRUE(result.screen.Shows(kAllClear)) << result.Describe();
  // The captures were read from the images, boot sector and partition table.
  const std::string home = tree.Scratch("var/lib/baitward/");
  EXPECT_EQ(ReadFile(home + "CBOOT.CHK"), disk.substr(kVolumeStart * kSectorSize, kSectorSize));
  EXPECT_EQ(ReadFile(home + "PART.CHK"), disk.substr(0, kSectorSize));
}

// Without DOSPC the PC is the machine itself, and its command processor the
// installed one in libexec: nothing named "command" lies beside bin/baitward,
// so /CREATE, whose partition capture runs GETPART.EXE through it, ends with
// status 0 only if it is found there. (/CREATE alone: a run of the machine
// itself holds the run lock of "/", which other tests take too.)
TEST(RealMachine, WithoutDosPcTheInstalledCommandProcessorRuns) {
  const InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.error();
  const std::string home = tree.Scratch("home");
  std::filesystem::create_directories(home);
  const std::string dosHome = DosPathOnRoot(home);
  std::string settings = dosHome + "\r\n" + dosHome + "\r\n0\r\n640\r\n";
  for (int bait = 1; bait <= 5; ++bait) {
    const std::string name = "BAIT" + std::to_string(bait) + (bait == 5 ? ".EXE" : ".COM");
    const std::string bytes = ReadFile(tree.Path("share/baitward/" + name));
    WriteFile(home + "/" + name, bytes);
    std::filesystem::permissions(home + "/" + name, std::filesystem::perms::owner_all);
    settings += name + "," + std::to_string(bytes.size()) + "\r\n";
  }
  WriteFile(home + "/FILELIST.INI", settings);
  for (const auto& [link, target] : std::vector<std::pair<std::string, std::string>>{
           {"BAITWARD.EXE", "bin/baitward"},
           {"GETPART.EXE", "libexec/baitward/getpart"},
           {"GETBAITS.EXE", "libexec/baitward/getbaits"},
           {"DEBUG.EXE", "libexec/baitward/debug"},
           {"COMMAND.COM", "libexec/baitward/command"}}) {
    ASSERT_EQ(symlink(tree.Path(target).c_str(), (home + "/" + link).c_str()), 0) << link;
  }
  ASSERT_FALSE(std::filesystem::exists(tree.Path("bin/command")));

  const e2e::TerminalResult result = RunScript(tree, "cd home\nbaitward /CREATE\n", "");
  ASSERT_EQ(result.exitStatus, 0) << result.Describe();
  EXPECT_TRUE(result.screen.Shows("! Created Fingerprint Files !")) << result.Describe();
  // The machine itself has no disk 80: no partition table to protect.
  EXPECT_TRUE(result.screen.Shows("No PARTITION Table Found")) << result.Describe();
}

}  // namespace
}  // namespace installtest
