// What cmake --install puts below its prefix, and in what state.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "installed_tree.h"
#include "platform/program_test_support.h"

namespace installtest {
namespace {

// Every file and link below the prefix, as "mode path", sorted.
std::vector<std::string> InstalledNames(const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& [path, entry] : TreeState(prefix)) {
    if (S_ISDIR(entry.mode)) {
      continue;
    }
    char mode[8];
    snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(entry.mode & 07777));
    names.push_back(std::string(S_ISLNK(entry.mode) ? "link" : mode) + " " + path);
  }
  return names;
}

TEST(InstalledLayout, HoldsTheReleaseFilesAndNothingElse) {
  const InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.error();
  EXPECT_EQ(InstalledNames(tree.Prefix()), ExpectedInstall());
}

// The installed programs are stripped: the debug information is nearly all
// of their size and of no use to an installed checker.
TEST(InstalledLayout, ProgramsCarryNoDebugInformationOrSymbols) {
  if (!BAITWARD_INSTALL_STRIP) {
    GTEST_SKIP() << "configured with BAITWARD_INSTALL_STRIP=OFF";
  }
  const InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.error();
  for (const std::string& program : InstalledPrograms()) {
    SCOPED_TRACE(program);
    const std::string bytes = ReadFile(tree.Path(program));
    ASSERT_EQ(bytes.substr(0, 4),
              "\x7F"
              "ELF");
    EXPECT_EQ(bytes.find(".debug_info"), std::string::npos);
    EXPECT_EQ(bytes.find(".symtab"), std::string::npos);
  }
}

// An install from a tree that was configured but not built stops before it
// copies anything, and says what to run: no half-filled prefix.
TEST(InstalledLayout, AnUnbuiltTreeInstallsNothing) {
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.Root().empty());
  const std::string build = scratch.Path("build");
  const platformtest::Finished configure = platformtest::RunProgram(
      BAITWARD_CMAKE, {"-S", BAITWARD_SOURCE_DIR, "-B", build}, scratch.Root(), std::nullopt);
  ASSERT_EQ(configure.status, 0) << configure.output << configure.errors;
  const std::string prefix = scratch.Path("prefix");
  const platformtest::Finished install = platformtest::RunProgram(
      BAITWARD_CMAKE, {"--install", build, "--prefix", prefix}, scratch.Root(), std::nullopt);
  EXPECT_NE(install.status, 0);
  // CMake wraps its messages: every run of blanks and line ends as one blank.
  std::string errors;
  for (char c : install.errors) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || errors.empty() || errors.back() != ' ') {
      errors += blank ? ' ' : c;
    }
  }
  EXPECT_NE(errors.find("is not built: run cmake --build " + build + " first"), std::string::npos)
      << install.errors;
  EXPECT_FALSE(std::filesystem::exists(prefix));
}

}  // namespace
}  // namespace installtest
