// The terminal as the screen starts on it: cleared whole once, and a notice
// on standard error when it is smaller than the screen.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/posix/error_lines.h"
#include "platform/posix/posix_services.h"
#include "platform/pseudo_terminal.h"
#include "support/temp_pc.h"
#include "support/term_setting.h"

namespace {

using platform::posix::PosixServices;
using platform::posix::TerminalUse;

// xterm-256color's: no attribute, its own colours, then clear.
constexpr std::string_view kClearAll = "\x1b(B\x1b[m\x1b[39;49m\x1b[H\x1b[2J";

// Standard error sent elsewhere for the life of one object.
class StandardErrorTo {
 public:
  explicit StandardErrorTo(int descriptor) : saved_(dup(STDERR_FILENO)) {
    dup2(descriptor, STDERR_FILENO);
  }
  ~StandardErrorTo() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

class TerminalStartTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.ok());
    ASSERT_NE(errors_, nullptr);
  }
  void TearDown() override { std::fclose(errors_); }

  testsupport::TermSetting term_{"xterm-256color"};
  void Resize(int rows, int columns) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ASSERT_EQ(ioctl(pty_.Master(), TIOCSWINSZ, &size), 0);
  }

  std::unique_ptr<PosixServices> Start(TerminalUse use = TerminalUse::kDescriptor) {
    platform::posix::StartState state;
    state.config = platform::posix::ReadPcConfig(folder_.Root()).config;
    state.start.drive = 2;
    state.terminal = use;
    state.terminalDescriptor = pty_.Slave();
    return std::make_unique<PosixServices>(std::move(state));
  }

  std::string Errors() {
    std::string bytes;
    char buffer[1024];
    ssize_t got;
    lseek(fileno(errors_), 0, SEEK_SET);
    while ((got = read(fileno(errors_), buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }

  platformtest::PseudoTerminal pty_;
  testsupport::TempPc folder_;
  std::FILE* errors_ = std::tmpfile();
};

TEST_F(TerminalStartTest, TheFirstDrawClearsTheWholeTerminalOnce) {
  std::unique_ptr<PosixServices> pc = Start();
  pc->PutCell(3, 3, {'A', 0x07});
  pc->WaitTicks(0);
  const std::string first = pty_.Drawn();
  EXPECT_TRUE(first.starts_with(kClearAll)) << testing::PrintToString(first);
  pc->PutCell(3, 3, {'B', 0x07});
  pc->WaitTicks(0);
  const std::string second = pty_.Drawn();
  EXPECT_NE(second.find('B'), std::string::npos);
  EXPECT_EQ(second.find("\x1b[2J"), std::string::npos) << testing::PrintToString(second);
}

TEST_F(TerminalStartTest, ATerminalSmallerThanTheScreenIsNoticed) {
  struct Case {
    int rows;
    int columns;
    bool noticed;
  };
  constexpr Case kCases[] = {
      {25, 80, false}, {50, 132, false}, {24, 80, true}, {25, 79, true}, {20, 60, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows);
    Resize(c.rows, c.columns);
    ASSERT_EQ(ftruncate(fileno(errors_), 0), 0);
    lseek(fileno(errors_), 0, SEEK_SET);
    StandardErrorTo errors(fileno(errors_));
    std::unique_ptr<PosixServices> pc = Start();
    pc->PutCell(0, 0, {'A', 0x07});
    pc->WaitTicks(0);
    const std::string notice = std::string(platform::posix::ProgramName()) + ": the terminal is " +
                               std::to_string(c.columns) + "x" + std::to_string(c.rows) +
                               "; the screen needs 80x25\n";
    EXPECT_EQ(Errors(), c.noticed ? notice : "");
    pc->FinishTerminal();
    EXPECT_EQ(Errors(), c.noticed ? notice : "") << "said once";
    pty_.Drawn();
  }
}

// On the terminal itself the notice would be drawn over at once: it comes
// once the terminal is handed back, after the screen.
TEST_F(TerminalStartTest, OnTheTerminalTheNoticeComesAtTheEnd) {
  Resize(20, 60);
  StandardErrorTo errors(pty_.Slave());
  std::unique_ptr<PosixServices> pc = Start();
  pc->PutCell(0, 0, {'A', 0x07});
  pc->WaitTicks(0);
  EXPECT_EQ(pty_.Drawn().find("the terminal is"), std::string::npos);
  pc->FinishTerminal();
  const std::string drawn = pty_.Drawn();
  EXPECT_TRUE(drawn.ends_with(std::string(platform::posix::ProgramName()) +
                              ": the terminal is 60x20; the screen needs 80x25\r\n"))
      << testing::PrintToString(drawn);
}

TEST_F(TerminalStartTest, StandardErrorIsTheScreensTerminalOnlyWhenItLeadsThere) {
  platform::posix::Terminal given(TerminalUse::kDescriptor, pty_.Slave());
  platform::posix::Terminal none(TerminalUse::kNone);
  {
    StandardErrorTo errors(pty_.Slave());
    EXPECT_TRUE(given.Shows(STDERR_FILENO));
    EXPECT_FALSE(none.Shows(STDERR_FILENO));
  }
  platformtest::PseudoTerminal other;
  ASSERT_TRUE(other.ok());
  StandardErrorTo elsewhere(other.Slave());
  EXPECT_FALSE(given.Shows(STDERR_FILENO));
  StandardErrorTo file(fileno(errors_));
  EXPECT_FALSE(given.Shows(STDERR_FILENO));
}

}  // namespace
