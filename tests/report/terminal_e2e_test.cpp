// The terminal the screen starts on: one larger than 80x25 is cleared whole,
// one smaller gets a notice and the run goes on as ever.

#include <gtest/gtest.h>

#include "demo_runs.h"
#include "support/case_name.h"

namespace report {
namespace {

// Text an earlier program left right of the screen, below it and on its
// 25th row, which the checker never draws on.
const std::string kEarlierOutput =
    "\x1b[1;85HEARLIER-RIGHT\x1b[28;3HEARLIER-BELOW\x1b[25;2HEARLIER-ON-ROW-25\x1b[30;1H";

TEST(TerminalStart, ALargerTerminalIsClearedWhole) {
  e2e::DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  ASSERT_EQ(pc.Create().exitStatus, 0);
  ProgramRun run = CheckerRun(pc, "/NOEXP");
  run.terminal = TerminalOfSize{30, 100, kEarlierOutput};
  run.standardOutputFile.clear();
  const ProgramResult result = RunProgram(run);
  ASSERT_EQ(result.exitStatus, 0) << result.Describe();
  // The earlier text reached the terminal, and nothing of it is left.
  ASSERT_NE(result.terminalOutput.find("EARLIER-BELOW"), std::string::npos);
  for (const std::string& row : result.rows) {
    EXPECT_EQ(row.find("EARLIER-"), std::string::npos) << result.Describe();
  }
  EXPECT_NE(result.rows[1].find("NO EXPOSURE OPTION SELECTED"), std::string::npos)
      << result.Describe();
  EXPECT_EQ(pc.Read("errors.txt"), "");
}

struct SmallCase {
  const char* name;
  bool errorsToFile;
};

std::ostream& operator<<(std::ostream& out, const SmallCase& c) {
  return out << c.name;
}

constexpr SmallCase kSmallCases[] = {
    {"ErrorsInAFile", true},
    // Said once the run has handed the terminal back, below what it drew.
    {"ErrorsOnTheTerminal", false},
};

class SmallTerminal : public testing::TestWithParam<SmallCase> {};

// Every check still runs: the text report shows each of its screens, and the
// run ends all clear.
TEST_P(SmallTerminal, GetsANoticeAndRunsEveryCheck) {
  const SmallCase& c = GetParam();
  e2e::DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  ASSERT_EQ(pc.Create().exitStatus, 0);
  ProgramRun run = CheckerRun(pc);
  run.terminal = TerminalOfSize{20, 60, {}};
  if (!c.errorsToFile) {
    run.standardErrorFile.clear();
  }
  const ProgramResult result = RunProgram(run);
  ASSERT_EQ(result.exitStatus, 0) << result.Describe();

  const std::string notice =
      std::string(kCheckerName) + ": the terminal is 60x20; the screen needs 80x25\n";
  if (c.errorsToFile) {
    EXPECT_EQ(pc.Read("errors.txt"), notice);
    EXPECT_EQ(result.terminalOutput.find("the terminal is"), std::string::npos);
  } else {
    EXPECT_TRUE(result.terminalOutput.ends_with(notice.substr(0, notice.size() - 1) + "\r\n"))
        << testing::PrintToString(result.terminalOutput.substr(
               result.terminalOutput.size() -
               std::min<std::size_t>(200, result.terminalOutput.size())));
  }
  const std::vector<std::vector<std::string>> screens = ReportScreens(pc.Read("output.txt"));
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_NE(screens[4][1].find("AFTER EXPOSURE"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallTerminal, testing::ValuesIn(kSmallCases),
                         testsupport::CaseName());

}  // namespace
}  // namespace report
