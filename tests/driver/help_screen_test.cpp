#include "driver/help_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/console.h"
#include "driver/version_text.h"
#include "support/fake_services.h"

namespace {

// The help screen as a user sees it, drawn here from its layout alone.
struct PlacedText {
  int row;
  int column;
  std::uint8_t attribute;
  std::string text;
};

const PlacedText kHelpLines[] = {
    {3, 12, 0x1F, " BaitWard \xFB Version 1.05a  (c) BaitWard Team  (14/12/94)"},
    {5, 7, 0x1F, "Watches boot sectors, programs and bait files for resident viruses"},
    {7, 29, 0x17, "The correct syntax is:"},
    {9, 8, 0x17, "BAITWARD /NOEXP    Do NOT Expose BAIT Files (ie, Don't RUN Them)"},
    {10, 8, 0x17, "BAITWARD /CREATE   Creates Fingerprint File                     "},
    {11, 8, 0x17, "BAITWARD /? or /H  Shows This Screen                            "},
    {13, 10, 0x1F, "Exit status: 0 all clear, 1 to 6 what changed, 255 an error"},
};

struct ExpectedScreen {
  std::string characters[24];
  std::string attributes[24];
};

ExpectedScreen HelpScreenPicture() {
  ExpectedScreen screen;
  for (int row = 1; row <= 24; ++row) {
    std::string& line = screen.characters[row - 1];
    std::string& colours = screen.attributes[row - 1];
    line.assign(80, ' ');
    colours.assign(80, '\x07');
    if (row > 15) {
      continue;
    }
    colours.replace(4, 72, 72, '\x1F');
    if (row == 1) {
      line.replace(4, 72, "\xD5" + std::string(70, '\xCD') + "\xB8");
    } else if (row == 15) {
      line.replace(4, 72, "\xD4" + std::string(70, '\xCD') + "\xBE");
    } else {
      line[4] = '\xB3';
      line[75] = '\xB3';
    }
  }
  for (const PlacedText& placed : kHelpLines) {
    const std::size_t start = static_cast<std::size_t>(placed.column - 1);
    screen.characters[placed.row - 1].replace(start, placed.text.size(), placed.text);
    screen.attributes[placed.row - 1].replace(start, placed.text.size(), placed.text.size(),
                                              static_cast<char>(placed.attribute));
  }
  return screen;
}

// Whatever the screen showed before (here '@' in yellow on red in every
// cell) is gone from the help screen's 24 rows; the last row is left alone.
TEST(ShowHelpScreen, ClearsTheScreenAndDrawsTheBlueFrameAndItsLinesCellByCell) {
  console::state = {};
  driver::versionText = driver::kVersionText;
  driver::dateText = driver::kDateText;
  testsupport::FakeServices pc;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      pc.PutCell(row, column, {'@', 0x4E});
    }
  }

  driver::ShowHelpScreen(pc);

  const ExpectedScreen expected = HelpScreenPicture();
  for (int row = 1; row <= 24; ++row) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    EXPECT_EQ(pc.RowText(row), expected.characters[row - 1]);
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(pc.CellAt(row, column).attribute,
                static_cast<std::uint8_t>(expected.attributes[row - 1][column - 1]))
          << "column " << column;
    }
  }
  EXPECT_EQ(pc.CellAt(25, 1).character, '@');
  EXPECT_EQ(pc.CellAt(25, 1).attribute, 0x4E);
}

}  // namespace
