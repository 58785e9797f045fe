// The installed manual page renders cleanly, as "man -l" shows it.

#include <gtest/gtest.h>

#include <string>

#include "installed_tree.h"
#include "platform/program_test_support.h"

namespace installtest {
namespace {

TEST(ManualPage, RendersWithoutWarningsAndHasEverySection) {
  const InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.error();
  // man-db hands --warnings to groff as -w; every line must fit 80 columns.
  const platformtest::Finished man =
      platformtest::RunProgram("/usr/bin/env",
                               {"LC_ALL=C.UTF-8", "MANWIDTH=80", "MAN_KEEP_FORMATTING=", "man",
                                "-l", "--warnings=w", tree.Path("share/man/man1/baitward.1")},
                               tree.Prefix(), std::nullopt);
  ASSERT_EQ(man.status, 0) << man.errors;
  EXPECT_EQ(man.errors, "");
  for (const char* section : {"\nNAME\n", "\nSYNOPSIS\n", "\nDESCRIPTION\n", "\nOPTIONS\n",
                              "\nTHE PC FOLDER\n", "\nFILELIST.INI\n", "\nENVIRONMENT\n",
                              "\nFILES\n", "\nEXIT STATUS\n", "\nEXAMPLES\n", "\nSEE ALSO\n"}) {
    EXPECT_NE(man.output.find(section), std::string::npos) << section << man.output;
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

}  // namespace
}  // namespace installtest
