#include "exposure/bait_exposure.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "check_pc.h"
#include "checks/bait_file_check.h"
#include "console/console.h"
#include "host/settings_file.h"

namespace checks_test {
namespace {

constexpr std::string_view kBanner = "Exposing BAIT Files to Any Viruses in Memory ...";

void NameBait(const std::vector<std::string>& names) {
  for (std::size_t entry = 0; entry < names.size(); ++entry) {
    host::settings.bait[entry].name = names[entry];
  }
}

TEST(ExposeBaitFiles, RunsTheFiveCommandLinesInSettingsOrderThenShowsDone) {
  CheckPc pc;
  // Repeated and empty names are issued like any other.
  NameBait({"BAIT3.COM", "BAIT1.COM", "BAIT3.COM", "GOAT.EXE", ""});
  pc.LeaveEarlierScreen();

  exposure::ExposeBaitFiles(pc.pc());

  EXPECT_EQ(pc.Commands(), (std::vector<std::string>{
                               "C:\\GUARD\\BAIT3.COM>Nul",
                               "C:\\GUARD\\BAIT1.COM>Nul",
                               "C:\\GUARD\\BAIT3.COM>Nul",
                               "C:\\GUARD\\GOAT.EXE>Nul",
                               "C:\\GUARD\\>Nul",
                           }));
  // The banner is up before the first bait runs; the box comes after the last.
  const std::vector<Screen> atCommands = pc.ScreensAtCommands();
  ASSERT_EQ(atCommands.size(), 5u);
  EXPECT_EQ(atCommands[0].Text(2, 16, static_cast<int>(kBanner.size())), kBanner);
  EXPECT_NE(atCommands[4].CellAt(8, 36).attribute, kWhiteOnGreen);

  const Screen screen = pc.pc().CurrentScreen();
  EXPECT_EQ(screen.Text(2, 16, static_cast<int>(kBanner.size())), kBanner);
  ExpectFrame(screen, 7, 30, 46, 9, kWhiteOnGreen, 8);
  EXPECT_EQ(screen.RowText(20), Placed(1, ""));
  EXPECT_EQ(screen.Text(8, 31, 15), "     DONE ...  ");
  for (int column = 31; column <= 45; ++column) {
    EXPECT_EQ(screen.CellAt(8, column).attribute, kWhiteOnGreen) << "column " << column;
  }
  ASSERT_EQ(pc.pc().Waits().size(), 1u);
  EXPECT_EQ(pc.pc().Waits()[0].requestedTicks, 18u);
  EXPECT_EQ(console::state.foreground, 15);
  EXPECT_EQ(console::state.background, 0);
}

// A bait name that the command processor would read as more than a program's
// name would run something other than the file that was checked: the run
// ends with "Bad file name" before any bait program runs.
TEST(ExposeBaitFiles, NeverHandsANameWithCommandCharactersToTheCommandProcessor) {
  constexpr std::string_view kUnsafe[] = {
      "BAIT|DEL.COM", "BAIT<IN.COM", "BAIT>OUT.COM", "BAIT 1.COM", "BAIT\t1.COM",
      "BAIT&X.COM",   "BAIT^X.COM",  "%COMSPEC%",    "BAIT/C.COM", "BAIT\"1.COM",
      "BAIT,1.COM",   "BAIT;1.COM",  "BAIT=1.COM",   "BAIT+1.COM", "BAIT\r1.COM",
  };
  for (const std::string_view name : kUnsafe) {
    SCOPED_TRACE(testing::Message() << "name \"" << name << "\"");
    CheckPc pc;
    NameBait({"BAIT1.COM", "BAIT2.COM", std::string(name), "BAIT4.COM", "BAIT5.COM"});

    const EndOfRun end = RunToEnd(pc, 255, [&] { exposure::ExposeBaitFiles(pc.pc()); });

    ASSERT_EQ(end.status, 255);
    EXPECT_NE(end.standardOutput.find("Bad file name"), std::string::npos) << end.standardOutput;
    EXPECT_TRUE(pc.Commands().empty());
  }
}

TEST(ExposeBaitFiles, RunsNamesOfOtherPunctuationThatDosAllows) {
  CheckPc pc;
  NameBait({"B-1_$.COM", "~B!#.COM", "B@(1).COM", "B'{}.COM", "\x80\xA5.COM"});

  exposure::ExposeBaitFiles(pc.pc());

  EXPECT_EQ(pc.Commands().size(), 5u);
  EXPECT_EQ(pc.Commands()[4], "C:\\GUARD\\\x80\xA5.COM>Nul");
}

// The reason for exposing: a bait program infected while the bait programs
// run passes the check before and is caught after.
TEST(ExposeBaitFiles, AnInfectionDuringExposureIsCaughtAfterIt) {
  CheckPc pc;
  std::string heads;
  std::string tails;
  for (int entry = 1; entry <= 5; ++entry) {
    const std::string bait = Pattern(64, entry);
    pc.WriteHome("BAIT" + std::to_string(entry) + ".COM", bait);
    host::settings.bait[static_cast<std::size_t>(entry - 1)].size = 64;
    heads += bait.substr(0, 32);
    tails += bait.substr(32);
  }
  pc.WriteHome("FILECHK1.CHK", heads);
  pc.WriteHome("FILECHK2.CHK", tails);
  pc.OnOtherCommand(
      "case $line in 'C:\\GUARD\\BAIT2.COM>Nul') printf 'VIRUS' >> BAIT4.COM ;; esac\n");

  checks::CheckBaitFiles(pc.pc(), "BEFORE EXPOSURE");
  EXPECT_EQ(pc.pc().CurrentScreen().Text(12, 29, 22), "ALL APPEARS TO BE OK \xFB");
  exposure::ExposeBaitFiles(pc.pc());
  const EndOfRun end = RunToEnd(pc, 5, [&] { checks::CheckBaitFiles(pc.pc(), "AFTER EXPOSURE"); });

  ASSERT_EQ(end.status, 5);
  EXPECT_EQ(end.screen.Text(2, 33, 14), "AFTER EXPOSURE");
  EXPECT_EQ(end.screen.RowText(8).substr(25, 27), "! ERROR BAIT4.COM CHANGED !");
  EXPECT_EQ(end.screen.RowText(7).substr(24, 30), "BAIT3.COM                 OK \xFB");
}

}  // namespace
}  // namespace checks_test
