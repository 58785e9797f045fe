#include "console/screen_furniture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/screen_pc.h"

namespace console_test {
namespace {

constexpr std::uint8_t kTopLeft = 213;
constexpr std::uint8_t kHorizontal = 205;
constexpr std::uint8_t kTopRight = 184;
constexpr std::uint8_t kVertical = 179;
constexpr std::uint8_t kBottomLeft = 212;
constexpr std::uint8_t kBottomRight = 190;

TEST(CentreColumn, DropsTheRemainder) {
  struct Case {
    std::size_t length;
    std::int16_t column;
  };
  constexpr Case kCases[] = {
      {78, 1},  {77, 1}, {76, 2},  {14, 33}, {52, 14}, {41, 19},
      {56, 12}, {64, 8}, {29, 25}, {1, 39},  {0, 40},  {79, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length);
    EXPECT_EQ(console::CentreColumn(c.length), c.column);
  }
  EXPECT_LE(console::CentreColumn(40000), 0);
}

class FurnitureTest : public ScreenPcTest {
 protected:
  void ExpectCell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
    const platform::Cell cell = CellAt(row, column);
    EXPECT_EQ(cell.character, character) << "row " << row << " column " << column;
    EXPECT_EQ(cell.attribute, attribute) << "row " << row << " column " << column;
  }
};

TEST_P(FurnitureTest, CentreLineWritesOnlyItsTextAndEndsTheLine) {
  PaintScreen();
  console::CentreLine(pc(), "AFTER EXPOSURE", 15, 0, 6);
  for (int column = 1; column <= 80; ++column) {
    if (column >= 33 && column <= 46) {
      ExpectCell(6, column, static_cast<std::uint8_t>("AFTER EXPOSURE"[column - 33]), 0x0F);
    } else {
      ExpectPainted(6, column);
    }
  }
  ExpectCursor(7, 1);
  EXPECT_EQ(console::state.foreground, 15);
  EXPECT_EQ(console::state.background, 0);
}

TEST_P(FurnitureTest, ShorterLineOverALongerOneLeavesItsEndsShowing) {
  PaintScreen();
  console::CentreLine(pc(), std::string(52, '#'), 15, 0, 5);
  console::CentreLine(pc(), "OK", 14, 4, 5);
  const std::string row = RowText(5);
  EXPECT_EQ(row.substr(13, 25), std::string(25, '#'));
  EXPECT_EQ(row.substr(38, 2), "OK");
  EXPECT_EQ(row.substr(40, 25), std::string(25, '#'));
  ExpectPainted(5, 13);
  ExpectPainted(5, 66);
  EXPECT_EQ(CellAt(5, 14).attribute, 0x0F);
  EXPECT_EQ(CellAt(5, 39).attribute, 0x4E);
  EXPECT_EQ(CellAt(5, 40).attribute, 0x4E);
  EXPECT_EQ(CellAt(5, 41).attribute, 0x0F);
  EXPECT_EQ(CellAt(5, 65).attribute, 0x0F);
}

TEST_P(FurnitureTest, CentreLineOfSeventyEightCharactersStartsInColumnOne) {
  const std::string text = std::string(1, '<') + std::string(76, '=') + ">";
  console::CentreLine(pc(), text, 7, 0, 10);
  EXPECT_EQ(CellAt(10, 1).character, '<');
  EXPECT_EQ(CellAt(10, 78).character, '>');
}

TEST_P(FurnitureTest, CentreLineOfSeventyNineCharactersEndsTheRun) {
  EXPECT_EXIT(
      {
        ReportOutputOnExit();
        console::CentreLine(pc(), std::string(79, 'x'), 15, 0, 10);
      },
      testing::ExitedWithCode(255), "Illegal function call");
}

TEST_P(FurnitureTest, CentreLineOfNothingMovesToTheNextRow) {
  PaintScreen();
  console::CentreLine(pc(), "", 15, 1, 9);
  ExpectRowsPainted(1, 25);
  ExpectCursor(10, 1);
}

struct FrameCase {
  std::int16_t foreground, edgeBackground, top, left, width, bottom, fillBackground;
  std::uint8_t edgeAttribute, fillAttribute;
  int endRow, endColumn;  // just right of the last blank, or of the last corner
};

constexpr FrameCase kFrames[] = {
    {15, 4, 11, 11, 55, 13, 4, 0x4F, 0x4F, 12, 67},  // the alerts' red box
    {30, 4, 2, 3, 5, 5, 2, 0xCE, 0xAE, 4, 9},        // blinking edges, another fill
    {15, 1, 5, 20, 10, 6, 2, 0x1F, 0x2F, 6, 32},     // two rows: edges only
    {15, 1, 1, 1, 78, 3, 1, 0x1F, 0x1F, 2, 80},      // the whole width
};

TEST_P(FurnitureTest, DrawFrameCoversItsRowsAndColumnsOnly) {
  for (const FrameCase& f : kFrames) {
    SCOPED_TRACE(testing::Message() << "frame at " << f.top << "," << f.left << " width " << f.width
                                    << " to row " << f.bottom);
    PaintScreen();
    console::DrawFrame(pc(), f.foreground, f.edgeBackground, f.top, f.left, f.width, f.bottom,
                       f.fillBackground);
    const int right = f.left + f.width + 1;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const bool edgeRow = row == f.top || row == f.bottom;
        if (row < f.top || row > f.bottom || column < f.left || column > right) {
          ExpectPainted(row, column);
        } else if (edgeRow && (column == f.left || column == right)) {
          const bool topRow = row == f.top;
          const bool leftColumn = column == f.left;
          ExpectCell(row, column,
                     topRow ? (leftColumn ? kTopLeft : kTopRight)
                            : (leftColumn ? kBottomLeft : kBottomRight),
                     f.edgeAttribute);
        } else if (edgeRow) {
          ExpectCell(row, column, kHorizontal, f.edgeAttribute);
        } else if (column == f.left || column == right) {
          ExpectCell(row, column, kVertical, f.edgeAttribute);
        } else {
          ExpectCell(row, column, ' ', f.fillAttribute);
        }
      }
    }
    ExpectCursor(f.endRow, f.endColumn);
    EXPECT_EQ(console::state.foreground, f.foreground);
    EXPECT_EQ(console::state.background, f.fillBackground);
  }
}

TEST_P(FurnitureTest, SectionBannerShowsVersionAndTitleInABlueBox) {
  PaintScreen();
  const std::string title = "Exposing BAIT Files to Any Viruses in Memory ...";
  console::SectionBanner(pc(), title);

  const std::string top = RowText(1);
  EXPECT_EQ(CellAt(1, 11).character, kTopLeft);
  EXPECT_EQ(top.substr(11, 15), std::string(15, '\xCD'));
  EXPECT_EQ(top.substr(26, 26), " BaitWard \xFB Version 1.05a ");
  EXPECT_EQ(top.substr(52, 14), std::string(14, '\xCD'));
  EXPECT_EQ(CellAt(1, 67).character, kTopRight);
  for (int column = 11; column <= 67; ++column) {
    const bool version = column >= 27 && column <= 52;
    EXPECT_EQ(CellAt(1, column).attribute, version ? 0x1B : 0x1F) << "column " << column;
  }

  EXPECT_EQ(RowText(2).substr(10, 57), "\xB3    " + title + "   \xB3");
  for (int column = 11; column <= 67; ++column) {
    EXPECT_EQ(CellAt(2, column).attribute, 0x1F) << "column " << column;
  }
  EXPECT_EQ(RowText(3).substr(10, 57), "\xD4" + std::string(55, '\xCD') + "\xBE");
  ExpectPainted(1, 10);
  ExpectPainted(2, 68);
  ExpectPainted(4, 11);

  ExpectCursor(3, 1);
  EXPECT_EQ(console::state.foreground, 15);
  EXPECT_EQ(console::state.background, 1);
}

INSTANTIATE_ON_EVERY_PC(FurnitureTest);

}  // namespace
}  // namespace console_test
