#include "pty_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {
namespace {

TerminalRun Shell(std::string script) {
  TerminalRun run;
  run.argv = {"/bin/sh", "-c", std::move(script)};
  run.timeoutMs = 10000;
  return run;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// A folder of its own under /tmp, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/pty_screen_test.XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

TEST(RunInTerminal, ReadsColoursBlinkAndGlyphsAsPcCells) {
  // Terminal colours 4 (blue) and 1 (red) are the PC's 1 and 4.
  TerminalResult result = RunInTerminal(
      Shell(R"(printf '\033[2J\033[3;5H\033[97;44m\342\225\222\342\210\232\033[5;31;40mA)"
            R"(\033[0m\033[93;46mB\033[16;1H')"));
  ASSERT_EQ(result.exitStatus, 0) << result.Describe();
  const Screen& screen = result.screen;
  struct Case {
    int column;
    std::uint8_t character;
    int foreground;
    int background;
    bool blink;
    std::uint8_t attribute;
  };
  static constexpr Case kCases[] = {
      {4, ' ', 7, 0, false, 0x07}, {5, 0xD5, 15, 1, false, 0x1F}, {6, 0xFB, 15, 1, false, 0x1F},
      {7, 'A', 4, 0, true, 0x84},  {8, 'B', 14, 3, false, 0x3E},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.column);
    const ScreenCell& cell = screen.CellAt(3, c.column);
    EXPECT_EQ(cell.character, c.character);
    EXPECT_EQ(cell.foreground, c.foreground);
    EXPECT_EQ(cell.background, c.background);
    EXPECT_EQ(cell.blink, c.blink);
    EXPECT_EQ(cell.Attribute(), c.attribute);
  }
  EXPECT_EQ(screen.RowText(3).substr(4, 4),
            "\xD5\xFB"
            "AB");
  EXPECT_EQ(screen.RowOf("\xFB"
                         "AB"),
            3);
  EXPECT_EQ(screen.Cursor(), (ScreenPosition{16, 1}));

  const std::string memory = screen.VideoMemory();
  ASSERT_EQ(memory.size(), 4000u);
  const std::size_t cell = (2 * 80 + 4) * 2;  // row 3, column 5
  EXPECT_EQ(static_cast<std::uint8_t>(memory[cell]), 0xD5);
  EXPECT_EQ(static_cast<std::uint8_t>(memory[cell + 1]), 0x1F);
  EXPECT_EQ(static_cast<std::uint8_t>(memory[cell + 5]), 0x84);
}

TEST(RunInTerminal, ReportsExitStatusSignalBellsAndOutput) {
  TerminalResult exited = RunInTerminal(Shell("printf 'x\\a\\ay'; exit 3"));
  EXPECT_EQ(exited.exitStatus, 3);
  EXPECT_EQ(exited.bells, 2);
  EXPECT_EQ(exited.output, "x\a\ay");
  EXPECT_EQ(exited.screen.RowText(1).substr(0, 3), "xy ");

  TerminalResult killed = RunInTerminal(Shell("kill -TERM $$"));
  EXPECT_EQ(killed.exitStatus, std::nullopt);
  EXPECT_EQ(killed.signal, 15);
  EXPECT_FALSE(killed.timedOut);
}

TEST(RunInTerminal, KillsAProgramThatOutlivesItsTimeout) {
  TerminalRun run = Shell("sleep 20");
  run.timeoutMs = 300;
  TerminalResult result = RunInTerminal(run);
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.exitStatus, std::nullopt);
  EXPECT_LT(result.endTimeMs, 5000);
}

// A program it started in a process group of its own goes too: nothing of a
// timed-out run may outlive the test.
TEST(RunInTerminal, KillsWhatATimedOutProgramStartedInAnotherGroup) {
  char folder[] = "/tmp/pty-group-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string pidFile = std::string(folder) + "/pid";
  TerminalRun run = Shell("set -m; sleep 30 & echo $! >" + pidFile + "; wait");
  run.timeoutMs = 500;
  const TerminalResult result = RunInTerminal(run);
  ASSERT_TRUE(result.timedOut);
  const pid_t child = static_cast<pid_t>(std::atol(ReadFile(pidFile).c_str()));
  ASSERT_GT(child, 0);
  // Killed, it is gone or a zombie waiting for init.
  std::string state = "R";
  for (int tries = 0; tries < 50; ++tries) {
    const std::string stat = ReadFile("/proc/" + std::to_string(child) + "/stat");
    state = stat.empty() ? "gone" : stat.substr(stat.rfind(')') + 2, 1);
    if (state == "gone" || state == "Z") {
      break;
    }
    usleep(20000);
  }
  EXPECT_TRUE(state == "gone" || state == "Z") << state;
  std::filesystem::remove_all(folder);
}

TEST(RunInTerminal, KeyStepsWaitForTheirTextToAppearAgain) {
  // The same prompt twice, each needing a key; the second prompt shows only
  // after the screen was cleared, so a step that fired on the first prompt's
  // text still showing would send its key too early.
  TerminalRun run = Shell(
      "stty raw -echo; printf 'Press a key'; a=$(dd bs=1 count=1 2>/dev/null); "
      "printf '\\033[2J\\033[H'; sleep 0.3; printf 'Press a key'; "
      "b=$(dd bs=1 count=1 2>/dev/null); printf '\\033[2J\\033[Hgot %s%s' \"$a\" \"$b\"");
  run.keys = {{"Press a key", 0, "x", 0}, {"Press a key", 0, "y", 0}};
  TerminalResult result = RunInTerminal(run);
  ASSERT_EQ(result.exitStatus, 0) << result.Describe();
  EXPECT_EQ(result.screen.RowText(1).substr(0, 7), "got xy ");
  ASSERT_EQ(result.stepTimesMs.size(), 2u);
  EXPECT_GE(result.stepTimesMs[1] - result.stepTimesMs[0], 250);
  EXPECT_TRUE(result.stepScreens[1].Shows("Press a key"));
}

TEST(RunInTerminal, RepeatsKeysThatTheProgramDiscards) {
  // The program throws away whatever was typed before it is ready.
  TerminalRun run = Shell(
      "stty raw -echo; printf 'Hit any key'; sleep 0.4; "
      "stty min 0 time 1; dd bs=64 count=1 >/dev/null 2>&1; stty min 1 time 0; "
      "k=$(dd bs=1 count=1 2>/dev/null); printf '\\r\\ngot %s' \"$k\"");
  run.keys = {{"Hit any key", 0, "k", 100}};
  TerminalResult result = RunInTerminal(run);
  ASSERT_EQ(result.exitStatus, 0) << result.Describe();
  EXPECT_EQ(result.screen.RowText(2).substr(0, 6), "got k ");
}

TEST(RunInTerminal, TimedKeysAndUnfiredSteps) {
  TerminalRun run =
      Shell("stty raw -echo; k=$(dd bs=1 count=1 2>/dev/null); printf 'got %s' \"$k\"");
  run.keys = {{"", 200, "t", 0}, {"never shown", 0, "n", 0}};
  TerminalResult result = RunInTerminal(run);
  ASSERT_EQ(result.exitStatus, 0) << result.Describe();
  EXPECT_EQ(result.screen.RowText(1).substr(0, 5), "got t");
  ASSERT_EQ(result.stepTimesMs.size(), 1u);
  EXPECT_GE(result.stepTimesMs[0], 200);
}

TEST(RunInTerminal, StartsWithoutEchoUnlessAsked) {
  for (bool echo : {false, true}) {
    SCOPED_TRACE(echo);
    TerminalRun run = Shell("printf 'ready\\r\\n'; read line; printf 'got %s' \"$line\"");
    run.keys = {{"ready", 0, "abc\r", 0}};
    run.echo = echo;
    TerminalResult result = RunInTerminal(run);
    ASSERT_EQ(result.exitStatus, 0) << result.Describe();
    EXPECT_EQ(result.screen.RowText(2).substr(0, 8), echo ? "abc     " : "got abc ");
    EXPECT_EQ(result.screen.Shows("got abc"), true);
  }
}

TEST(RunInTerminal, RedirectsStandardInputAndOutputWhileDrawingOnTheTerminal) {
  TempFolder folder;
  std::ofstream(folder.File("in")) << "from the file";
  TerminalRun run = Shell("cat; printf 'on the terminal' >/dev/tty; pwd; echo \"$DEMO\"");
  run.standardInputFile = folder.File("in");
  run.standardOutputFile = folder.File("out");
  run.workingDirectory = "/tmp";
  run.environment = {{"DEMO", "value"}};
  TerminalResult result = RunInTerminal(run);
  ASSERT_EQ(result.exitStatus, 0) << result.Describe();
  EXPECT_EQ(ReadFile(folder.File("out")), "from the file/tmp\nvalue\n");
  EXPECT_EQ(result.screen.RowText(1).substr(0, 15), "on the terminal");
}

TEST(RunInTerminal, OwnCpuTimeLeavesChildrenOut) {
  const std::string busy = "i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done";
  TerminalResult itself = RunInTerminal(Shell(busy));
  TerminalResult parent = RunInTerminal(Shell("sh -c '" + busy + "'; exit 0"));
  ASSERT_EQ(itself.exitStatus, 0);
  ASSERT_EQ(parent.exitStatus, 0);
  EXPECT_GT(itself.ownCpuNs, 100'000'000) << "the loop itself should take a while";
  EXPECT_GE(parent.ownCpuNs, 0);
  EXPECT_LT(parent.ownCpuNs, itself.ownCpuNs / 4);
}

TEST(UnescapeKeys, Escapes) {
  EXPECT_EQ(UnescapeKeys(R"(a\r\n\t\e\\\x41\x7fz\q)"), "a\r\n\t\x1b\\A\x7fzq");
  EXPECT_EQ(UnescapeKeys("\\"), "\\");
}

TEST(ScreenCapture, WritesVideoMemoryAndStatus) {
  TempFolder folder;
  const std::string command =
      std::string(SCREEN_CAPTURE_PATH) + " --screen " + folder.File("screen") + " --status " +
      folder.File("status") + " --text " + folder.File("text") +
      " --key-when 'Ready √' 'q' --timeout 10000 -- /bin/sh -c " +
      "'stty raw -echo; printf \"\\033[2;3H\\033[37;41mReady \\342\\210\\232\"; "
      "dd bs=1 count=1 2>/dev/null; exit 4'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string screen = ReadFile(folder.File("screen"));
  ASSERT_EQ(screen.size(), 4000u);
  const std::size_t cell = (1 * 80 + 2) * 2;  // row 2, column 3
  EXPECT_EQ(screen.substr(cell, 2), "R\x47");
  EXPECT_EQ(static_cast<std::uint8_t>(screen[cell + 12]), 0xFB);
  EXPECT_EQ(screen.substr(0, 2), " \x07");
  const std::string status = ReadFile(folder.File("status"));
  EXPECT_NE(status.find("exit 4\n"), std::string::npos) << status;
  EXPECT_NE(status.find("cursor 2 11\n"), std::string::npos) << status;
  EXPECT_NE(status.find("keys-sent 1\n"), std::string::npos) << status;
  EXPECT_NE(ReadFile(folder.File("text")).find("  Ready √"), std::string::npos);
}

}  // namespace
}  // namespace e2e
