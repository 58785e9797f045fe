// What cmake --install puts below its prefix, and in what state.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "installed_tree.h"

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

}  // namespace
}  // namespace installtest
