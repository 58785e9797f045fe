#include "exposure/bait_exposure.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "check_pc.h"
#include "checks/bait_file_check.h"
#include "console/console.h"
#include "host/settings_file.h"
#include "support/case_name.h"

namespace checks_test {
namespace {

constexpr std::string_view kBanner = "Exposing BAIT Files to Any Viruses in Memory ...";
// The exit code of a bait program that ran.
constexpr int kRan = exposure::kBaitExitCode;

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
  const std::vector<ScreenSnapshot> atCommands = pc.ScreensAtCommands();
  ASSERT_EQ(atCommands.size(), 5u);
  EXPECT_EQ(atCommands[0].Text(2, 16, static_cast<int>(kBanner.size())), kBanner);
  EXPECT_NE(atCommands[4].CellAt(8, 36).attribute, kWhiteOnGreen);

  const ScreenSnapshot screen = pc.pc().CurrentScreen();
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

// A bait name that makes "C:\GUARD\" + name + ">Nul" a line of lineLength
// characters.
std::string NameForLine(std::size_t lineLength) {
  return std::string(lineLength - 4 - 9 - 4, 'B') + ".COM";
}

// "/C ", the line and its carriage return must fit a command tail: lines of
// 123 characters run.
TEST(ExposeBaitFiles, RunsLinesOf123Characters) {
  CheckPc pc;
  const std::string longest = NameForLine(123);
  NameBait({longest, "BAIT2.COM", NameForLine(122), "BAIT4.COM", longest});

  exposure::ExposeBaitFiles(pc.pc());

  ASSERT_EQ(pc.Commands().size(), 5u);
  EXPECT_EQ(pc.Commands()[0], "C:\\GUARD\\" + longest + ">Nul");
  EXPECT_EQ(pc.Commands()[0].size(), 123u);
  EXPECT_EQ(pc.Commands()[4], pc.Commands()[0]);
  EXPECT_EQ(pc.pc().CurrentScreen().Text(8, 36, 8), "DONE ...");
}

struct TooLongCase {
  const char* name;
  std::size_t lineLength;
  int entry;  // the bait entry whose name makes the line long, or -1 for the home directory
};

std::ostream& operator<<(std::ostream& out, const TooLongCase& c) {
  return out << c.name;
}

class ExposeBaitFilesTooLong : public testing::TestWithParam<TooLongCase> {};

// A line too long for a command tail would fail when its turn came, after
// the baits before it had run: the run ends with "Illegal function call"
// before any bait program runs.
TEST_P(ExposeBaitFilesTooLong, EndsBeforeAnyBaitRuns) {
  const TooLongCase& c = GetParam();
  CheckPc pc;
  NameBait({"BAIT1.COM", "BAIT2.COM", "BAIT3.COM", "BAIT4.COM", "BAIT5.COM"});
  const std::size_t entry = c.entry < 0 ? 0 : static_cast<std::size_t>(c.entry);
  if (c.entry < 0) {
    host::settings.homeDir = "C:\\" + std::string(c.lineLength - 3 - 14, 'D');
  } else {
    host::settings.bait[entry].name = NameForLine(c.lineLength);
  }
  ASSERT_EQ(host::settings.homeDir.size() + 1 + host::settings.bait[entry].name.size() + 4,
            c.lineLength);

  const EndOfRun end = RunToEnd(pc, 255, [&] { exposure::ExposeBaitFiles(pc.pc()); });

  ASSERT_EQ(end.status, 255);
  EXPECT_NE(end.standardOutput.find("Illegal function call"), std::string::npos)
      << end.standardOutput;
  EXPECT_TRUE(pc.Commands().empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, ExposeBaitFilesTooLong,
                         testing::Values(TooLongCase{"LastBaitAt124", 124, 4},
                                         TooLongCase{"FirstBaitAt124", 124, 0},
                                         TooLongCase{"ThirdBaitAt125", 125, 2},
                                         TooLongCase{"HomeDirectoryAt124", 124, -1}),
                         testsupport::CaseName());

TEST(ExposeBaitFiles, RunsNamesOfOtherPunctuationThatDosAllows) {
  CheckPc pc;
  NameBait({"B-1_$.COM", "~B!#.COM", "B@(1).COM", "B'{}.COM", "\x80\xA5.COM"});

  exposure::ExposeBaitFiles(pc.pc());

  EXPECT_EQ(pc.Commands().size(), 5u);
  EXPECT_EQ(pc.Commands()[4], "C:\\GUARD\\\x80\xA5.COM>Nul");
}

// A command processor whose line for each bait ends with that bait's code.
std::string CommandsEndingWith(const std::array<int, 5>& codes, std::string_view alsoDo = "") {
  std::string shell = "case $line in\n";
  for (int entry = 1; entry <= 5; ++entry) {
    shell += "  'C:\\GUARD\\BAIT" + std::to_string(entry) + ".COM>Nul') " + std::string(alsoDo) +
             "exit " + std::to_string(codes[static_cast<std::size_t>(entry - 1)]) + " ;;\n";
  }
  return shell + "esac\n";
}

struct ExitCodeCase {
  const char* name;
  std::array<int, 5> codes;  // what each bait's command ends with
  int status;                // 0: the check after the exposure shows all clear
  int named;                 // the bait entry the error report concerns, 1 to 5
};

std::ostream& operator<<(std::ostream& out, const ExitCodeCase& c) {
  return out << c.name;
}

class ExposeBaitFilesExitCodes : public testing::TestWithParam<ExitCodeCase> {};

// The command processor's exit code tells a bait that ran from one that did
// not start: a code other than 0 and the bait's own, or a 0 beside a bait's
// own code. Every bait still runs; the check after the exposure then ends
// with the report naming the first that did not start, never the all clear.
TEST_P(ExposeBaitFilesExitCodes, TheCheckAfterItNamesABaitThatDidNotStart) {
  const ExitCodeCase& c = GetParam();
  CheckPc pc;
  pc.WriteCleanBaits();
  pc.OnOtherCommand(CommandsEndingWith(c.codes));

  exposure::ExposeBaitFiles(pc.pc());
  EXPECT_EQ(pc.Commands().size(), 5u);
  EXPECT_EQ(pc.pc().CurrentScreen().Text(8, 36, 8), "DONE ...");
  const EndOfRun end =
      RunToEnd(pc, c.status, [&] { checks::CheckBaitFiles(pc.pc(), "AFTER EXPOSURE"); });

  ASSERT_EQ(end.status, c.status);
  EXPECT_EQ(end.screen.RowText(9).substr(24, 30), "BAIT5.COM                 OK \xFB");
  if (c.status == 0) {
    EXPECT_EQ(end.screen.Text(12, 29, 22), "ALL APPEARS TO BE OK \xFB");
    EXPECT_EQ(pc.FailureConcerns(), "");
  } else {
    EXPECT_NE(end.standardOutput.find("Illegal function call"), std::string::npos)
        << end.standardOutput;
    EXPECT_EQ(pc.FailureConcerns(), "C:\\GUARD\\BAIT" + std::to_string(c.named) + ".COM\n");
    EXPECT_NE(end.screen.Text(12, 29, 22), "ALL APPEARS TO BE OK \xFB");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ExposeBaitFilesExitCodes,
    testing::Values(ExitCodeCase{"AllEndWithTheBaitCode", {kRan, kRan, kRan, kRan, kRan}, 0, 0},
                    // A command processor that passes no codes on, or baits of the user's.
                    ExitCodeCase{"AllEndZero", {0, 0, 0, 0, 0}, 0, 0},
                    // "Bad command or file name".
                    ExitCodeCase{"OneEndsOne", {kRan, kRan, 1, kRan, kRan}, 255, 3},
                    ExitCodeCase{"FirstEndsOneAmongZeros", {1, 0, 0, 0, 0}, 255, 1},
                    // A bait ended by a signal, as the POSIX host hands it back.
                    ExitCodeCase{"LastEndsBySignal", {kRan, kRan, kRan, kRan, 137}, 255, 5},
                    ExitCodeCase{"TwoFailNamesTheFirst", {0, 255, 0, 1, 0}, 255, 2},
                    // The host passes codes on, so a 0 is a bait that did not start.
                    ExitCodeCase{"MixedNamesTheFirstZero", {kRan, 0, kRan, 0, kRan}, 255, 2},
                    ExitCodeCase{"ZerosBeforeTheOnlyBaitCode", {0, 0, 0, 0, kRan}, 255, 1},
                    ExitCodeCase{"ZeroAfterTheBaitCodes", {kRan, kRan, kRan, kRan, 0}, 255, 5},
                    // A code outside both is named before a 0 that comes first.
                    ExitCodeCase{"OtherCodeBeforeAZero", {kRan, 0, kRan, 1, kRan}, 255, 4}),
    testsupport::CaseName());

// A virus that infects a bait and breaks another's start: the change is what
// the user must see, so the bait alert wins over the report of the missed start.
TEST(ExposeBaitFiles, AChangeFoundAfterItWinsOverABaitThatDidNotStart) {
  CheckPc pc;
  pc.WriteCleanBaits();
  pc.OnOtherCommand(CommandsEndingWith({kRan, kRan, 1, kRan, kRan}, "printf 'V' >> BAIT2.COM; "));

  exposure::ExposeBaitFiles(pc.pc());
  const EndOfRun end = RunToEnd(pc, 5, [&] { checks::CheckBaitFiles(pc.pc(), "AFTER EXPOSURE"); });

  ASSERT_EQ(end.status, 5);
  EXPECT_EQ(end.screen.RowText(6).substr(25, 27), "! ERROR BAIT2.COM CHANGED !");
  EXPECT_EQ(pc.FailureConcerns(), "");
}

// The reason for exposing: a bait program infected while the bait programs
// run passes the check before and is caught after.
TEST(ExposeBaitFiles, AnInfectionDuringExposureIsCaughtAfterIt) {
  CheckPc pc;
  pc.WriteCleanBaits();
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
