// The installed manual pages render cleanly, as "man -l" shows them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installed_tree.h"
#include "platform/program_test_support.h"
#include "support/case_name.h"

namespace installtest {
namespace {

struct PageCase {
  std::string name;
  std::string page;  // below the prefix
  std::vector<std::string> sections;
};

std::ostream& operator<<(std::ostream& out, const PageCase& c) {
  return out << c.name;
}

const PageCase kPages[] = {
    {"Checker",
     "share/man/man1/baitward.1.gz",
     {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "THE PC FOLDER", "FILELIST.INI", "ENVIRONMENT",
      "FILES", "EXIT STATUS", "EXAMPLES", "SEE ALSO"}},
    {"SettingsWriter",
     "share/man/man1/bwsetup.1.gz",
     {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "EXAMPLES",
      "SEE ALSO"}},
    {"MachineSetup",
     "share/man/man8/baitward-setup.8.gz",
     {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "FILES", "EXAMPLES",
      "SEE ALSO"}},
};

class ManualPage : public testing::TestWithParam<PageCase> {};

TEST_P(ManualPage, RendersWithoutWarningsAndHasEverySection) {
  const InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.error();
  // man-db hands --warnings to groff as -w; every line must fit 80 columns.
  const platformtest::Finished man =
      platformtest::RunProgram("/usr/bin/env",
                               {"LC_ALL=C.UTF-8", "MANWIDTH=80", "MAN_KEEP_FORMATTING=", "man",
                                "-l", "--warnings=w", tree.Path(GetParam().page)},
                               tree.Prefix(), std::nullopt);
  ASSERT_EQ(man.status, 0) << man.errors;
  EXPECT_EQ(man.errors, "");
  for (const std::string& section : GetParam().sections) {
    EXPECT_NE(man.output.find("\n" + section + "\n"), std::string::npos) << section << man.output;
  }
  std::size_t start = 0;
  for (std::size_t end; (end = man.output.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string line = man.output.substr(start, end - start);
    std::size_t columns = 0;
    for (unsigned char c : line) {
      columns += (c & 0xC0) != 0x80;
    }
    EXPECT_LE(columns, 80u) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Installed, ManualPage, testing::ValuesIn(kPages), testsupport::CaseName());

}  // namespace
}  // namespace installtest
