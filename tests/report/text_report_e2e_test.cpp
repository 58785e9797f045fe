// The text of each screen on a standard output that is no terminal, as cron
// mail and the journal carry it; nothing of it on a terminal.

#include <gtest/gtest.h>

#include <algorithm>

#include "cp437.h"
#include "demo_runs.h"

namespace report {
namespace {

using Screens = std::vector<std::vector<std::string>>;

const std::string kCheck = e2e::Cp437ToUtf8("\xFB");
const std::string kAllClear = "ALL APPEARS TO BE OK " + kCheck;
const std::string kBaitAlert = "! WARNING 1 or More BAIT FILE(s) HAVE BEEN CHANGED !";

// A file's result line: its name, 17 blanks, "OK √".
std::string Ok(const std::string& name) {
  return name + "                 OK " + kCheck;
}

// What a screen of the report must hold: texts somewhere in its lines (the
// banner's title, a framed verdict) and result lines whole, leading blanks
// apart.
struct ExpectedScreen {
  std::vector<std::string> texts;
  std::vector<std::string> lines;
};

bool Shows(const std::vector<std::string>& screen, const std::string& text) {
  for (const std::string& line : screen) {
    if (line.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

bool HasLine(const std::vector<std::string>& screen, const std::string& text) {
  for (const std::string& line : screen) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos && line.substr(start) == text) {
      return true;
    }
  }
  return false;
}

void ExpectScreens(const Screens& screens, const std::vector<ExpectedScreen>& expected) {
  ASSERT_EQ(screens.size(), expected.size()) << testing::PrintToString(screens);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("screen " + std::to_string(i + 1) + ": " + testing::PrintToString(screens[i]));
    for (const std::string& text : expected[i].texts) {
      EXPECT_TRUE(Shows(screens[i], text)) << text;
    }
    for (const std::string& line : expected[i].lines) {
      EXPECT_TRUE(HasLine(screens[i], line)) << line;
    }
  }
}

std::vector<std::string> BaitLines(const std::string& changed = {}) {
  std::vector<std::string> lines;
  for (int k = 1; k <= 5; ++k) {
    const std::string name = "BAIT" + std::to_string(k) + (k == 5 ? ".EXE" : ".COM");
    lines.push_back(name == changed ? "! ERROR " + name + " CHANGED !" : Ok(name));
  }
  return lines;
}

const std::vector<ExpectedScreen> kNormalRun = {
    {{"Checking BOOT Sector and PARTITION Table ..."},
     {"BOOT SECTOR C:              OK " + kCheck, "PARTITION TABLE             OK " + kCheck}},
    {{"Checking COMMAND.COM and BAITWARD.EXE ..."}, {Ok("COMMAND.COM"), Ok("BAITWARD.EXE")}},
    {{"BEFORE EXPOSURE", kAllClear}, BaitLines()},
    {{"Exposing BAIT Files to Any Viruses in Memory ...", "DONE ..."}, {}},
    {{"AFTER EXPOSURE", kAllClear}, BaitLines()},
};

// One run both ways at once: drawn on a terminal and written as text. Each
// check's screen comes out once, whole, in order, the last one as the
// terminal shows it at the end; a run with no terminal at all writes the
// same text.
TEST(TextReport, ANormalRunWritesEachScreenOnceWithItsResultLines) {
  e2e::DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  ASSERT_EQ(pc.Create().exitStatus, 0);

  ProgramRun run = CheckerRun(pc);
  run.terminal = TerminalOfSize{};
  const ProgramResult drawn = RunProgram(run);
  ASSERT_EQ(drawn.exitStatus, 0) << drawn.Describe();
  const std::string report = pc.Read("output.txt");
  const Screens screens = ReportScreens(report);
  ExpectScreens(screens, kNormalRun);
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.back(), ShownRows(drawn.rows)) << report << drawn.Describe();
  EXPECT_TRUE(report.ends_with("\n") && !report.ends_with("\n\n")) << report;
  EXPECT_EQ(report.find("\n\n\n"), std::string::npos) << report;

  const ProgramResult batch = RunProgram(CheckerRun(pc));
  ASSERT_EQ(batch.exitStatus, 0);
  EXPECT_EQ(pc.Read("output.txt"), report);
  EXPECT_EQ(pc.Read("errors.txt"), "");
}

TEST(TextReport, AChangedBaitShowsItsErrorLineAndTheAlert) {
  e2e::DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  ASSERT_EQ(pc.Create().exitStatus, 0);
  pc.FlipByte("C/GUARD/BAIT3.COM", 0);

  EXPECT_EQ(RunProgram(CheckerRun(pc)).exitStatus, 5);
  const Screens screens = ReportScreens(pc.Read("output.txt"));
  std::vector<ExpectedScreen> expected(kNormalRun.begin(), kNormalRun.begin() + 3);
  expected[2] = {{"BEFORE EXPOSURE", kBaitAlert}, BaitLines("BAIT3.COM")};
  ExpectScreens(screens, expected);
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_FALSE(Shows(screens[2], kAllClear));
}

// A standard handle closed at start (a shell's "<&-", ">&-", "2>&-") is as
// good as /dev/null: the run sees the PC as it is and ends in the all-clear,
// and the handles left open carry the report as ever.
TEST(TextReport, AStandardHandleClosedAtStartChangesNothing) {
  struct ClosedCase {
    const char* name;
    std::vector<int> closed;
  };
  const ClosedCase kCases[] = {
      {"standard input", {0}},
      {"standard output", {1}},
      {"standard errors", {2}},
      {"all three", {0, 1, 2}},
  };
  e2e::DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  ASSERT_EQ(pc.Create().exitStatus, 0);
  for (const ClosedCase& c : kCases) {
    SCOPED_TRACE(c.name);
    pc.Write("output.txt", "");
    pc.Write("errors.txt", "");
    ProgramRun run = CheckerRun(pc);
    run.closedHandles = c.closed;
    const ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.exitStatus, 0) << result.Describe() << pc.Read("output.txt");
    const bool outputOpen = std::find(c.closed.begin(), c.closed.end(), 1) == c.closed.end();
    if (outputOpen) {
      ExpectScreens(ReportScreens(pc.Read("output.txt")), kNormalRun);
    } else {
      EXPECT_EQ(pc.Read("output.txt"), "");
    }
    EXPECT_EQ(pc.Read("errors.txt"), "");
  }
}

// With standard output on the terminal the screen says it all: not one line
// of the text report reaches the terminal.
TEST(TextReport, OnATerminalNothingMoreIsWritten) {
  e2e::DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  ASSERT_EQ(pc.Create().exitStatus, 0);
  ASSERT_EQ(RunProgram(CheckerRun(pc)).exitStatus, 0);
  const std::string report = pc.Read("output.txt");
  ASSERT_FALSE(report.empty());

  e2e::TerminalRun run = pc.Checker();
  run.timeoutMs = 30000;
  const e2e::TerminalResult result = e2e::RunInTerminal(run);
  ASSERT_EQ(result.exitStatus, 0) << result.Describe();
  EXPECT_TRUE(result.screen.Shows("ALL APPEARS TO BE OK \xFB")) << result.Describe();
  for (const std::vector<std::string>& screen : ReportScreens(report)) {
    for (const std::string& line : screen) {
      EXPECT_EQ(result.output.find(line + "\n"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(result.output.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace report
