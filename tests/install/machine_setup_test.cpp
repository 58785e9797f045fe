// baitward-setup on image files standing in for this machine's disk and
// partition: from the unpacked .deb to an all-clear check, and its rules for
// the devices, an existing PC.INI and a wrong command line.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "debian_package.h"
#include "installed_tree.h"
#include "platform/program_test_support.h"
#include "pty_screen.h"
#include "support/case_name.h"

namespace installtest {
namespace {

namespace fs = std::filesystem;
using platformtest::Finished;
using platformtest::RunProgram;

constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kVolumeStart = 63;
const std::string kAllClear = "ALL APPEARS TO BE OK \xFB";

std::string DemoDisk() {
  return ReadFile(std::string(BAITWARD_DEMO_PC_DIR) + "/hd0.disk");
}

// The demo disk, and its FAT volume alone (a disk with no partition table).
void WriteImages(const std::string& folder) {
  const std::string disk = DemoDisk();
  WriteFile(folder + "/hd0.disk", disk);
  WriteFile(folder + "/vol.img", disk.substr(kVolumeStart * kSectorSize));
}

// The value of "key = " in a section of the PC.INI text; empty when it has none.
std::string PcIniValue(const std::string& text, const std::string& section,
                       const std::string& key) {
  const std::size_t begin = text.find("[" + section + "]\n");
  if (begin == std::string::npos) {
    return {};
  }
  const std::size_t end = text.find("\n[", begin + 1);
  const std::size_t at = text.find("\n" + key + " = ", begin);
  if (at == std::string::npos || at > end) {
    return {};
  }
  const std::size_t start = at + key.size() + 4;
  return text.substr(start, text.find('\n', start) - start);
}

e2e::TerminalResult RunCheck(const std::string& root, const std::string& checker) {
  e2e::TerminalRun run;
  run.argv = {checker};
  run.workingDirectory = root + "/var/lib/baitward";
  run.environment = {{"DOSPC", root + "/etc/baitward"}};
  run.standardInputFile = "/dev/null";
  run.timeoutMs = 60000;
  return e2e::RunInTerminal(run);
}

// The fingerprint and capture files of a home directory whose mode is not
// 0600, one a line.
std::string NotPrivate(const std::string& home) {
  std::string open;
  for (const auto& entry : fs::directory_iterator(home)) {
    const std::string extension = entry.path().extension().string();
    struct stat status;
    if ((extension == ".CHK" || extension == ".SEC") && lstat(entry.path().c_str(), &status) == 0 &&
        (status.st_mode & 07777) != 0600) {
      open += entry.path().filename().string() + "\n";
    }
  }
  return open;
}

// The Debian package unpacked as dpkg places it, set up on the demo disk,
// and then the daily check: all clear, with every fingerprint and sector copy
// its owner's alone (the check captures the sectors afresh).
TEST(MachineSetup, TheUnpackedPackageIsSetUpAndItsCheckEndsAllClear) {
  BuiltPackages packages;
  ASSERT_TRUE(packages.ok()) << packages.error();
  const std::string root = packages.UnpackedRoot();
  ASSERT_FALSE(root.empty()) << packages.error();
  WriteImages(packages.Scratch(""));
  const std::string disk = packages.Scratch("hd0.disk");
  const std::string packagesPcIni = ReadFile(root + "/etc/baitward/PC.INI");
  ASSERT_FALSE(packagesPcIni.empty());

  const Finished setup = RunProgram(root + "/usr/sbin/baitward-setup",
                                    {"--root", root, "--disk", disk}, "/", std::nullopt);
  ASSERT_EQ(setup.status, 0) << setup.output << setup.errors;
  const std::string pcIni = ReadFile(root + "/etc/baitward/PC.INI");
  EXPECT_EQ(PcIniValue(pcIni, "drives", "C"), root) << pcIni;
  EXPECT_EQ(PcIniValue(pcIni, "sectors", "C"), disk + "@63") << pcIni;
  EXPECT_EQ(PcIniValue(pcIni, "disks", "80"), disk) << pcIni;
  EXPECT_NE(setup.output.find("the boot sector of C:    " + disk + "@63"), std::string::npos)
      << setup.output;
  // An image is no block device: the service is given none.
  const std::string dropIn =
      ReadFile(root + "/etc/systemd/system/baitward.service.d/baitward-setup.conf");
  EXPECT_NE(dropIn.find("[Service]\n"), std::string::npos) << dropIn;
  EXPECT_EQ(dropIn.find("DeviceAllow"), std::string::npos) << dropIn;

  const e2e::TerminalResult check = RunCheck(root, root + "/usr/bin/baitward");
  ASSERT_EQ(check.exitStatus, 0) << check.Describe();
  EXPECT_TRUE(check.screen.Shows(kAllClear)) << check.Describe();
  const std::string home = root + "/var/lib/baitward/";
  const std::string bytes = DemoDisk();
  EXPECT_EQ(ReadFile(home + "CBOOT.CHK"), bytes.substr(kVolumeStart * kSectorSize, kSectorSize));
  EXPECT_EQ(ReadFile(home + "PART.CHK"), bytes.substr(0, kSectorSize));
  EXPECT_EQ(NotPrivate(home), "");
  // The links hold for the machine from any root: they name no root.
  EXPECT_EQ(fs::read_symlink(home + "BAITWARD.EXE").string(), "../../../usr/bin/baitward");
}

// One run of baitward-setup on the install of this tree (the prefix lies
// below the root, as /usr below /).
struct SetupCase {
  std::string name;
  std::string oldPcIni;                // "" none, "package" the package's, else the text
  std::vector<std::string> arguments;  // "@" stands for the scratch folder
  int status;
  std::string partition;  // C:'s source in PC.INI afterwards ("@" as above); "" when unchanged
  std::string disk;
  std::string error;  // part of standard error
};

std::ostream& operator<<(std::ostream& out, const SetupCase& c) {
  return out << c.name;
}

// A PC.INI an administrator wrote, naming its devices.
const std::string kSetUpPcIni =
    "; mine\n[drives]\nC = @\n[sectors]\nC = @/hd0.disk@63\n[disks]\n80 = @/hd0.disk\n"
    "[environment]\nCOMSPEC = C:\\var\\lib\\baitward\\COMMAND.COM\n";

const SetupCase kSetupCases[] = {
    {"ADiskImageGivesItsFirstPartition",
     "",
     {"--disk", "@/hd0.disk"},
     0,
     "@/hd0.disk@63",
     "@/hd0.disk",
     ""},
    {"BothSourcesAreTakenAsGiven",
     "",
     {"--disk=@/hd0.disk", "--partition=@/vol.img"},
     0,
     "@/vol.img",
     "@/hd0.disk",
     ""},
    {"AnImageWithoutPartitionTableIsItsOwnPartition",
     "",
     {"--disk", "@/vol.img"},
     0,
     "@/vol.img",
     "@/vol.img",
     ""},
    {"ThePackagesPcIniIsFilledIn",
     "package",
     {"--disk", "@/hd0.disk"},
     0,
     "@/hd0.disk@63",
     "@/hd0.disk",
     ""},
    {"APcIniThatNamesItsDevicesIsKept", kSetUpPcIni, {}, 0, "", "", ""},
    {"ForceWritesItAnew",
     kSetUpPcIni,
     {"--force", "--disk", "@/vol.img"},
     0,
     "@/vol.img",
     "@/vol.img",
     ""},
    {"DevicesGivenBesideAKeptPcIniAreRefused",
     kSetUpPcIni,
     {"--disk", "@/vol.img"},
     2,
     "",
     "",
     "names its devices already; --force writes it anew"},
    {"AnUnknownOptionRunsNothing",
     "",
     {"--disks", "@/hd0.disk"},
     2,
     "",
     "",
     "unknown option --disks"},
    {"AnOptionWithoutValue", "", {"--disk"}, 2, "", "", "--disk needs a value"},
    {"AMissingDiskImage",
     "",
     {"--disk", "@/none.disk"},
     1,
     "",
     "",
     "cannot read @/none.disk: No such file or directory"},
    {"APartitionImageNeedsItsDisk",
     "",
     {"--partition", "@/vol.img"},
     1,
     "",
     "",
     "is no block device: give its disk with --disk"},
};

std::string Placed(std::string text, const std::string& scratch) {
  for (std::size_t at = 0; (at = text.find('@', at)) != std::string::npos;) {
    // "@63" is a first sector, not the folder.
    if (at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '9') {
      ++at;
      continue;
    }
    text.replace(at, 1, scratch);
    at += scratch.size();
  }
  return text;
}

class SetupRun : public testing::TestWithParam<SetupCase> {};

TEST_P(SetupRun, WritesPcIniAndTheHomeDirectoryOrNothing) {
  const SetupCase& c = GetParam();
  const InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.error();
  const std::string root = tree.Scratch("");
  const std::string scratch = root.substr(0, root.size() - 1);
  WriteImages(scratch);
  const std::string pcIni = scratch + "/etc/baitward/PC.INI";
  std::string oldPcIni;
  if (!c.oldPcIni.empty()) {
    fs::create_directories(scratch + "/etc/baitward");
    oldPcIni = c.oldPcIni == "package" ? ReadFile(tree.Path("share/baitward/PC.INI"))
                                       : Placed(c.oldPcIni, scratch);
    WriteFile(pcIni, oldPcIni);
  }
  std::vector<std::string> arguments{"--root", scratch};
  for (const std::string& argument : c.arguments) {
    arguments.push_back(Placed(argument, scratch));
  }

  const Finished setup = RunProgram(tree.Path("sbin/baitward-setup"), arguments, "/", std::nullopt);
  EXPECT_EQ(setup.status, c.status) << setup.output << setup.errors;
  EXPECT_NE(setup.errors.find(Placed(c.error, scratch)), std::string::npos) << setup.errors;
  const std::string after = ReadFile(pcIni);
  if (c.partition.empty()) {
    EXPECT_EQ(after, oldPcIni);
  } else {
    EXPECT_EQ(PcIniValue(after, "sectors", "C"), Placed(c.partition, scratch)) << after;
    EXPECT_EQ(PcIniValue(after, "disks", "80"), Placed(c.disk, scratch)) << after;
  }
  const bool setUp = fs::exists(scratch + "/var/lib/baitward/CBOOT.CHK");
  EXPECT_EQ(setUp, c.status == 0);
  if (c.status != 0) {
    EXPECT_EQ(setup.output, "");
    EXPECT_FALSE(fs::exists(scratch + "/var/lib/baitward/FILELIST.INI"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupRun, testing::ValuesIn(kSetupCases), testsupport::CaseName());

// A second run after a bait was changed puts the installed bait back before
// it fingerprints, and keeps FILELIST.INI; the check then ends all clear.
TEST(MachineSetup, ASecondRunRestoresAChangedBaitAndKeepsTheSettings) {
  const InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.error();
  const std::string root = tree.Scratch("");
  const std::string scratch = root.substr(0, root.size() - 1);
  WriteImages(scratch);
  const std::vector<std::string> arguments{"--root", scratch, "--disk", scratch + "/hd0.disk"};
  ASSERT_EQ(RunProgram(tree.Path("sbin/baitward-setup"), arguments, "/", std::nullopt).status, 0);
  const std::string home = scratch + "/var/lib/baitward/";
  const std::string settings = ReadFile(home + "FILELIST.INI");
  WriteFile(home + "BAIT3.COM", ReadFile(home + "BAIT3.COM") + "echo infected\n");

  const Finished again =
      RunProgram(tree.Path("sbin/baitward-setup"), {"--root", scratch}, "/", std::nullopt);
  ASSERT_EQ(again.status, 0) << again.output << again.errors;
  EXPECT_NE(again.output.find("BAIT3.COM differed from the installed one: replaced"),
            std::string::npos)
      << again.output;
  EXPECT_NE(again.output.find("FILELIST.INI: kept"), std::string::npos) << again.output;
  EXPECT_EQ(ReadFile(home + "BAIT3.COM"), ReadFile(tree.Path("share/baitward/BAIT3.COM")));
  EXPECT_EQ(ReadFile(home + "FILELIST.INI"), settings);
  const e2e::TerminalResult check = RunCheck(scratch, tree.Path("bin/baitward"));
  EXPECT_EQ(check.exitStatus, 0) << check.Describe();
}

// An install that lacks a program is refused before anything is written.
TEST(MachineSetup, AnInstallWithoutBwsetupIsRefusedBeforeAnythingIsWritten) {
  const InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.error();
  const std::string root = tree.Scratch("");
  const std::string scratch = root.substr(0, root.size() - 1);
  WriteImages(scratch);
  fs::remove(tree.Path("bin/bwsetup"));
  const Finished setup =
      RunProgram(tree.Path("sbin/baitward-setup"),
                 {"--root", scratch, "--disk", scratch + "/hd0.disk"}, "/", std::nullopt);
  EXPECT_EQ(setup.status, 1);
  EXPECT_EQ(setup.errors, "baitward-setup: the install lacks " + tree.Path("bin/bwsetup") + "\n");
  EXPECT_FALSE(fs::exists(scratch + "/etc"));
  EXPECT_FALSE(fs::exists(scratch + "/var"));
}

}  // namespace
}  // namespace installtest
