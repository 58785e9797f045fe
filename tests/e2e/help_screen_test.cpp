// The help screen of BAITWARD.EXE in a terminal, cell by cell.

#include <gtest/gtest.h>

#include "demo_pc.h"

namespace e2e {
namespace {

class HelpScreen : public testing::TestWithParam<const char*> {};

// The first and last columns of row's non-blank text between two columns.
std::pair<int, int> TextExtent(const Screen& screen, int row, int first, int last) {
  const std::string text = screen.RowText(row);
  int from = first;
  while (from <= last && text[static_cast<std::size_t>(from - 1)] == ' ') {
    ++from;
  }
  int to = last;
  while (to >= from && text[static_cast<std::size_t>(to - 1)] == ' ') {
    --to;
  }
  return {from, to};
}

TEST_P(HelpScreen, DrawsTheFrameVersionLineAndSyntaxLines) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  const TerminalResult result = RunInTerminal(pc.Checker(GetParam()));
  ASSERT_EQ(result.exitStatus, 0) << result.Describe();
  SCOPED_TRACE(result.Describe());
  const Screen& screen = result.screen;
  const std::uint8_t white = Attribute(15, 1);
  const std::uint8_t grey = Attribute(7, 1);
  const std::uint8_t plain = Attribute(7, 0);

  ExpectFrame(screen, 1, 5, 70, 15, white);

  // Row 3: the version, a credit of 19 characters between blanks and the
  // date, 56 characters from column 12.
  ExpectBlank(screen, 3, 6, 11, white);
  ExpectText(screen, 3, 12, kVersionText, white);
  ExpectText(screen, 3, 38, " ", white);
  ExpectText(screen, 3, 56, " ", white);
  const auto credit = TextExtent(screen, 3, 39, 55);
  EXPECT_LE(credit.first, credit.second) << "no credit text";
  for (int column = 38; column <= 56; ++column) {
    EXPECT_EQ(screen.CellAt(3, column).Attribute(), white) << "column " << column;
  }
  ExpectText(screen, 3, 57, " (14/12/94)", white);
  ExpectBlank(screen, 3, 68, 75, white);

  ExpectCentred(screen, 7, "The correct syntax is:", grey);
  static constexpr const char* kSyntax[] = {
      "BAITWARD /NOEXP    Do NOT Expose BAIT Files (ie, Don't RUN Them)",
      "BAITWARD /CREATE   Creates Fingerprint File                     ",
      "BAITWARD /? or /H  Shows This Screen                            ",
  };
  for (int i = 0; i < 3; ++i) {
    ExpectBlank(screen, 9 + i, 6, 7, white);
    ExpectText(screen, 9 + i, 8, kSyntax[i], grey);
    ExpectBlank(screen, 9 + i, 72, 75, white);
  }

  // Rows 5 and 13 are the program's own words, centred in bright white.
  for (int row : {5, 13}) {
    SCOPED_TRACE(row);
    const auto [first, last] = TextExtent(screen, row, 6, 75);
    ASSERT_LE(first, last) << "row " << row << " is empty";
    EXPECT_EQ(first, (80 - (last - first + 1)) / 2);
    for (int column = 6; column <= 75; ++column) {
      EXPECT_EQ(screen.CellAt(row, column).Attribute(), white) << "column " << column;
    }
  }

  for (int row : {2, 4, 6, 8, 12, 14}) {
    ExpectBlank(screen, row, 6, 75, white);
  }
  for (int row = 1; row <= 15; ++row) {
    ExpectBlank(screen, row, 1, 4, plain);
    ExpectBlank(screen, row, 77, 80, plain);
  }
  for (int row = 16; row <= 25; ++row) {
    ExpectBlank(screen, row, 1, 80, plain);
  }
  EXPECT_EQ(screen.Cursor(), (ScreenPosition{16, 1}));
  EXPECT_EQ(result.bells, 0);
  // The help screen runs nothing else.
  EXPECT_FALSE(pc.Exists("C/GUARD/CBOOT.CHK"));
  EXPECT_FALSE(pc.Exists("C/GUARD/PART.SEC"));
}

INSTANTIATE_TEST_SUITE_P(Switches, HelpScreen, testing::Values("/?", "/H", "/h"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param[1] == '?' ? "Question" : "H") +
                                  (info.param[1] == 'h' ? "LowerCase" : "");
                         });

}  // namespace
}  // namespace e2e
