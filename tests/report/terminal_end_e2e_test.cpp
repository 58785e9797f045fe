// The terminal as a run leaves it to its user: the shell's next line in the
// terminal's own colours, on the line below what the screen shows; and a
// terminal that cannot place its cursor gets the screens as text.

#include <gtest/gtest.h>

#include "demo_runs.h"
#include "support/case_name.h"

namespace report {
namespace {

struct EndCase {
  const char* name;
  const char* argument;
  int status;
  // The first row, counted from 1, below the last screen's lowest row drawn.
  int nextRow;
};

std::ostream& operator<<(std::ostream& out, const EndCase& c) {
  return out << c.name;
}

constexpr EndCase kEnds[] = {
    // The all-clear box of the bait check after the exposure, rows 11-13.
    {"AllClear", "", 0, 14},
    // The red alert over rows 11-13, drawn in white on red.
    {"BaitAlert", "", 5, 14},
    // The blue box of rows 10-12.
    {"Create", "/CREATE", 0, 13},
    // The report's text at the top of the cleared screen, then the line of
    // standard error after the key: rows 2 to 5.
    {"Error", "", 255, 6},
};

class EndOfARun : public testing::TestWithParam<EndCase> {};

TEST_P(EndOfARun, LeavesTheShellItsColoursBelowTheScreen) {
  const EndCase& c = GetParam();
  e2e::DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  if (std::string_view(c.name) != "Create") {
    ASSERT_EQ(pc.Create().exitStatus, 0);
  }
  if (std::string_view(c.name) == "BaitAlert") {
    pc.FlipByte("C/GUARD/BAIT3.COM", 0);
  }
  if (std::string_view(c.name) == "Error") {
    pc.Remove("C/GUARD/FILELIST.INI");
  }
  e2e::TerminalRun run = pc.Checker(c.argument);
  // The shell's part: the checker's status, then its prompt.
  run.argv = {"/bin/sh", "-c", "\"$@\"; s=$?; printf 'status %d PROMPT' $s; exit $s", "sh",
              run.argv[0]};
  if (*c.argument != '\0') {
    run.argv.emplace_back(c.argument);
  }
  run.keys = {{"Hit any key to return to system", 0, "x", 100}};
  const e2e::TerminalResult result = e2e::RunInTerminal(run);
  ASSERT_EQ(result.exitStatus, c.status) << result.Describe();
  const std::string prompt = "status " + std::to_string(c.status) + " PROMPT";
  ASSERT_EQ(result.screen.RowOf(prompt), c.nextRow) << result.Describe();
  EXPECT_EQ(result.screen.RowText(c.nextRow).rfind(prompt, 0), 0u) << result.Describe();
  for (int column = 1; column <= static_cast<int>(prompt.size()); ++column) {
    EXPECT_EQ(result.screen.CellAt(c.nextRow, column).Attribute(), e2e::Attribute(7, 0))
        << "column " << column << "\n"
        << result.Describe();
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, EndOfARun, testing::ValuesIn(kEnds), testsupport::CaseName());

// Without cursor addressing the screen cannot be drawn: each screen's text
// comes on the terminal as it does in a file, with no control sequence.
TEST(DumbTerminal, GetsTheTextReport) {
  e2e::DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  ASSERT_EQ(pc.Create().exitStatus, 0);
  ProgramRun run = CheckerRun(pc);
  run.terminal = TerminalOfSize{};
  run.standardOutputFile.clear();
  run.environment.emplace_back("TERM", "dumb");
  const ProgramResult result = RunProgram(run);
  ASSERT_EQ(result.exitStatus, 0) << result.Describe();
  EXPECT_EQ(result.terminalOutput.find('\x1b'), std::string::npos) << result.Describe();
  std::string text = result.terminalOutput;
  std::erase(text, '\r');
  const std::vector<std::vector<std::string>> screens = ReportScreens(text);
  ASSERT_EQ(screens.size(), 5u) << result.terminalOutput;
  EXPECT_NE(screens[4][1].find("AFTER EXPOSURE"), std::string::npos) << result.terminalOutput;
}

}  // namespace
}  // namespace report
