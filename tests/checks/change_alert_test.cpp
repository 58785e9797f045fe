#include "checks/change_alert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "check_pc.h"
#include "console/screen_furniture.h"

namespace checks_test {
namespace {

TEST(CountChange, KeepsTheLastCodeCountsEveryChangeAndRingsEachTime) {
  CheckPc pc;
  checks::CountChange(pc.pc(), checks::kBootSectorChanged);
  checks::CountChange(pc.pc(), checks::kPartitionTableChanged);
  EXPECT_EQ(checks::ChangeCode, checks::kPartitionTableChanged);
  EXPECT_EQ(checks::changeCount, 2);
  EXPECT_EQ(pc.pc().StandardOutput(), "\a\a");
}

struct AlertCase {
  std::int16_t code;
  std::string_view line;
  int column;
};

constexpr AlertCase kAlerts[] = {
    {1, "! WARNING COMMAND.COM HAS BEEN CHANGED !", 20},
    {2, "! WARNING BaitWard.EXE HAS BEEN CHANGED !", 19},
    {3, "! WARNING THE BOOT SECTOR HAS BEEN CHANGED !", 18},
    {4, "! WARNING THE PARTITION TABLE HAS BEEN CHANGED !", 16},
    {5, "! WARNING 1 or More BAIT FILE(s) HAVE BEEN CHANGED !", 14},
};

TEST(ReportChange, DrawsTheRedAlertOverTheCheckScreenAndExitsWithTheCode) {
  for (const AlertCase& alert : kAlerts) {
    SCOPED_TRACE(testing::Message() << "ChangeCode " << alert.code);
    CheckPc pc;
    console::SectionBanner(pc.pc(), "Checking BOOT Sector and PARTITION Table ...");
    for (std::int16_t row = 5; row <= 9; ++row) {
      console::CentreLine(pc.pc(), "! ERROR SOMETHING CHANGED !", 15, 0, row);
    }
    for (int row = 10; row <= 14; ++row) {
      pc.pc().PutCell(row - 1, 9, {'#', 0x07});
      pc.pc().PutCell(row - 1, 67, {'#', 0x07});
    }
    const ScreenSnapshot before = pc.pc().CurrentScreen();
    checks::ChangeCode = alert.code;
    checks::changeCount = 1;

    const EndOfRun end = RunToEnd(pc, alert.code, [&] { checks::ReportChange(pc.pc()); });

    ASSERT_EQ(end.status, alert.code);
    EXPECT_EQ(end.screen.Text(12, alert.column, static_cast<int>(alert.line.size())), alert.line);
    EXPECT_EQ(end.screen.CellAt(12, alert.column).attribute, kWhiteOnRed);
    ExpectFrame(end.screen, 11, 11, 67, 13, kWhiteOnRed);
    for (int row = 1; row <= 10; ++row) {
      EXPECT_EQ(end.screen.RowText(row), before.RowText(row)) << "row " << row;
    }
    for (int row = 11; row <= 13; ++row) {
      EXPECT_EQ(end.screen.CellAt(row, 10).character, '#') << "row " << row;
      EXPECT_EQ(end.screen.CellAt(row, 68).character, '#') << "row " << row;
    }
    EXPECT_EQ(end.screen.RowText(14), before.RowText(14));
    EXPECT_EQ(end.standardOutput, "\a");
    EXPECT_EQ(end.screen.cursorRow, 13);
    EXPECT_EQ(end.screen.cursorColumn, 1);
  }
}

}  // namespace
}  // namespace checks_test
