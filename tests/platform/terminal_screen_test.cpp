#include "platform/posix/terminal_screen.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/cp437.h"
#include "platform/posix/posix_services.h"
#include "pseudo_terminal.h"
#include "support/temp_pc.h"
#include "support/term_setting.h"

namespace {

using platform::Cell;
using platform::posix::PosixServices;
using platformtest::PseudoTerminal;

// What a terminal shows of drawn bytes once the escape sequences are taken
// out: CSI sequences (ESC [ ... final), cursor save and restore (ESC 7, 8)
// and character set choices (ESC ( B).
std::string WithoutEscapes(std::string_view drawn) {
  std::string text;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (drawn[i] != '\x1b') {
      text += drawn[i];
      continue;
    }
    if (i + 1 < drawn.size() && (drawn[i + 1] == '7' || drawn[i + 1] == '8')) {
      ++i;
      continue;
    }
    if (i + 2 < drawn.size() && drawn[i + 1] == '(') {
      i += 2;
      continue;
    }
    if (i + 1 < drawn.size() && drawn[i + 1] == '[') {
      i += 2;
      while (i < drawn.size() && !(drawn[i] >= 0x40 && drawn[i] <= 0x7E)) {
        ++i;
      }
      continue;
    }
    text += drawn[i];
  }
  return text;
}

// The sequences of xterm-256color, which the fixture below draws with.
constexpr std::string_view kPlain = "\x1b(B\x1b[m";
constexpr std::string_view kReset = "\x1b(B\x1b[m\x1b[39;49m";

using testsupport::TermSetting;

TEST(TerminalCodes, GiveThePcColoursTheTerminalsNumbers) {
  struct Case {
    const char* term;
    std::uint8_t attribute;
    std::string_view bytes;
  };
  // The bright colours are 8-15 where the terminal has 16 colours or more,
  // and bold on one of 8; blink is its own attribute.
  const Case kCases[] = {
      {"xterm-256color", 0x07, "\x1b(B\x1b[m\x1b[37m\x1b[40m"},
      {"xterm-256color", 0x1F, "\x1b(B\x1b[m\x1b[97m\x1b[44m"},
      {"xterm-256color", 0x01, "\x1b(B\x1b[m\x1b[34m\x1b[40m"},
      {"xterm-256color", 0x04, "\x1b(B\x1b[m\x1b[31m\x1b[40m"},
      {"xterm-256color", 0x06, "\x1b(B\x1b[m\x1b[33m\x1b[40m"},
      {"xterm-256color", 0x03, "\x1b(B\x1b[m\x1b[36m\x1b[40m"},
      {"xterm-256color", 0x4E, "\x1b(B\x1b[m\x1b[93m\x1b[41m"},
      {"xterm-256color", 0x08, "\x1b(B\x1b[m\x1b[90m\x1b[40m"},
      {"xterm-256color", 0x70, "\x1b(B\x1b[m\x1b[30m\x1b[47m"},
      {"xterm-256color", 0xCF, "\x1b(B\x1b[m\x1b[5m\x1b[97m\x1b[41m"},
      {"xterm-256color", 0x2A, "\x1b(B\x1b[m\x1b[92m\x1b[42m"},
      {"xterm", 0x1F, "\x1b(B\x1b[m\x1b[1m\x1b[37m\x1b[44m"},
      {"xterm", 0x9E, "\x1b(B\x1b[m\x1b[1m\x1b[5m\x1b[33m\x1b[44m"},
      {"xterm", 0x02, "\x1b(B\x1b[m\x1b[32m\x1b[40m"},
      // The delays a slow terminal asks for ($<2>) are no bytes to draw.
      {"vt100", 0x1F,
       "\x1b[m\x0f"
       "\x1b[1m"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.term) + " " + std::to_string(c.attribute));
    TermSetting term(c.term);
    const platform::posix::TerminalCodes codes = platform::posix::TerminalCodes::ForTerm(-1);
    EXPECT_EQ(testing::PrintToString(codes.Attribute(c.attribute)),
              testing::PrintToString(std::string(c.bytes)));
  }
}

TEST(TerminalCodes, OnlyAKnownTerminalWithCursorAddressingDrawsTheScreen) {
  struct Case {
    const char* term;
    bool addresses;
  };
  const Case kCases[] = {
      {"xterm-256color", true}, {"linux", true},  {"vt100", true},
      {"dumb", false},          {nullptr, false}, {"no-such-terminal", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.term != nullptr ? c.term : "TERM unset");
    TermSetting term(c.term);
    EXPECT_EQ(platform::posix::TerminalCodes::ForTerm(-1).AddressesCursor(), c.addresses);
  }
}

class TerminalScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.ok());
    folder_.WriteHostFile("C/F.TXT", "x");
    pc_ = Start();
  }

  std::unique_ptr<PosixServices> Start() {
    platform::posix::StartState state;
    state.config = platform::posix::ReadPcConfig(folder_.Root()).config;
    state.start.drive = 2;
    state.terminal = platform::posix::TerminalUse::kDescriptor;
    state.terminalDescriptor = pty_.Slave();
    return std::make_unique<PosixServices>(std::move(state));
  }

  TermSetting term_{"xterm-256color"};
  PseudoTerminal pty_;
  testsupport::TempPc folder_;
  std::unique_ptr<PosixServices> pc_;
};

TEST_F(TerminalScreenTest, AProgramThatNeverDrawsLeavesTheTerminalAlone) {
  // Calls that draw nothing, whatever they answer.
  platform::DosResult<platform::Handle> opened = pc_->Open("F.TXT", platform::Access::kRead);
  static_cast<void>(pc_->Close(opened.value));
  static_cast<void>(pc_->FindFirst("*.*", 0));
  pc_->SetCursor(3, 3);
  pc_->SetTextAttribute(0x1F);
  testing::internal::CaptureStdout();
  pc_->WriteStandardOutput("redirected");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "redirected");
  pc_->FinishTerminal();
  EXPECT_TRUE(pty_.IsCooked());
  EXPECT_EQ(pty_.Drawn(), "");
}

TEST_F(TerminalScreenTest, CellsAreKeptUntilAWaitDrawsThem) {
  pc_->PutCell(24, 79, {'Z', 0x4E});
  EXPECT_EQ(pc_->GetCell(24, 79).character, 'Z');
  EXPECT_EQ(pc_->GetCell(24, 79).attribute, 0x4E);
  EXPECT_EQ(pty_.Drawn(), "");
  EXPECT_TRUE(pty_.IsCooked());
  pc_->WaitTicks(0);
  std::string drawn = pty_.Drawn();
  EXPECT_NE(drawn.find("\x1b[25;80H\x1b(B\x1b[m\x1b[93m\x1b[41mZ"), std::string::npos)
      << testing::PrintToString(drawn);
  EXPECT_FALSE(pty_.IsCooked());
}

TEST_F(TerminalScreenTest, EveryCodeIsDrawnAsItsGlyphAndNeverAsAControl) {
  std::string glyphs;
  for (int code = 0; code < 256; ++code) {
    pc_->PutCell(code / 64, code % 64, {static_cast<std::uint8_t>(code), 0x07});
    glyphs += platform::posix::Cp437ToUtf8(static_cast<std::uint8_t>(code));
  }
  pc_->WaitTicks(0);
  std::string shown = WithoutEscapes(pty_.Drawn());
  for (char byte : shown) {
    unsigned char value = static_cast<unsigned char>(byte);
    ASSERT_TRUE(value >= 0x20 && value != 0x7F) << "control byte " << int{value};
  }
  EXPECT_EQ(shown, glyphs);
}

TEST_F(TerminalScreenTest, OnlyChangedCellsAreDrawnAgain) {
  pc_->SetCursor(0, 0);
  pc_->PutCell(3, 5, {'A', 0x07});
  pc_->PutCell(3, 6, {'B', 0x07});
  pc_->WaitTicks(0);
  pty_.Drawn();

  pc_->PutCell(3, 5, {'A', 0x07});
  pc_->WaitTicks(0);
  EXPECT_EQ(pty_.Drawn(), "");

  pc_->PutCell(3, 6, {'C', 0x07});
  pc_->WaitTicks(0);
  EXPECT_EQ(pty_.Drawn(), "\x1b[4;7HC\x1b[1;1H");
}

// Wherever the program left its cursor and whatever its text colours, the
// shell's next line comes below what the screen shows, in its own colours.
TEST_F(TerminalScreenTest, TheFinishLeavesTheTerminalsColoursBelowTheLowestRowShown) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, Cell>> cells;  // row, cell; column 3
    std::string_view ending;
  };
  const Case kCases[] = {
      {"a character on the top row", {{0, {'A', 0x07}}}, "\x1b[2;1H"},
      {"a red blank below it", {{0, {'A', 0x07}}, {12, {' ', 0x4F}}}, "\x1b[14;1H"},
      {"a blank on black shows nothing", {{0, {'A', 0x07}}, {20, {' ', 0x0F}}}, "\x1b[2;1H"},
      {"a NUL on black shows nothing", {{3, {'A', 0x07}}, {20, {0, 0x07}}}, "\x1b[5;1H"},
      {"the bottom row: a new line below", {{24, {'Z', 0x1F}}}, "\x1b[25;1H\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PosixServices> pc = Start();
    for (const auto& [row, cell] : c.cells) {
      pc->PutCell(row, 3, cell);
    }
    pc->SetCursor(15, 40);
    pc->SetTextAttribute(0xCF);
    pc->FinishTerminal();
    std::string drawn = pty_.Drawn();
    EXPECT_TRUE(drawn.ends_with(std::string(kReset) + std::string(c.ending)))
        << testing::PrintToString(drawn);
    EXPECT_TRUE(pty_.IsCooked());
  }
}

TEST_F(TerminalScreenTest, StandardOutputOnTheTerminalStartsAtTheScreenCursor) {
  int savedOutput = dup(STDOUT_FILENO);
  dup2(pty_.Slave(), STDOUT_FILENO);
  std::unique_ptr<PosixServices> pc = Start();
  ASSERT_TRUE(pc->StandardOutputIsConsole());
  pc->PutCell(0, 0, {'A', 0x07});
  pc->SetCursor(5, 10);
  pc->SetTextAttribute(0x1F);
  pc->WriteStandardOutput("\r\nHi\x1b\xFB");
  pc->WriteStandardOutput("!");
  pc->FinishTerminal();
  dup2(savedOutput, STDOUT_FILENO);
  close(savedOutput);
  std::string drawn = pty_.Drawn();
  // After its text, the terminal cursor stays where the text left it, and
  // the finish puts it on the line below the text.
  EXPECT_NE(drawn.find("\x1b[6;11H\x1b(B\x1b[m\x1b[97m\x1b[44m\r\nHi←√!"), std::string::npos)
      << testing::PrintToString(drawn);
  EXPECT_TRUE(drawn.ends_with("!" + std::string(kReset) + "\x1b[8;1H"))
      << testing::PrintToString(drawn);
}

TEST_F(TerminalScreenTest, AChildRunsInCookedModeAndTheScreenIsDrawnAfresh) {
  folder_.WriteHostFile("C/MODE.COM", "#!/bin/sh\nstty -F \"$PTY\" -a > mode.txt\n");
  chmod(folder_.HostPath("C/MODE.COM").c_str(), 0755);
  setenv("PTY", ttyname(pty_.Slave()), 1);
  pc_->SetCursor(0, 0);
  pc_->PutCell(2, 2, {'Q', 0x07});
  ASSERT_TRUE(pc_->Execute("C:\\MODE.COM", "").ok());
  unsetenv("PTY");
  std::string mode = folder_.ReadHostFile("C/mode.txt");
  EXPECT_NE(mode.find(" icanon"), std::string::npos) << mode;
  EXPECT_FALSE(pty_.IsCooked());
  EXPECT_NE(pty_.Drawn().find("Q"), std::string::npos);

  pc_->PutCell(2, 2, {'Q', 0x07});
  pc_->WaitTicks(0);
  EXPECT_NE(pty_.Drawn().find("\x1b[3;3H\x1b(B\x1b[m\x1b[37m\x1b[40mQ"), std::string::npos);
}

TEST_F(TerminalScreenTest, ExitLeavesTheTerminalAsItWasFound) {
  pc_->PutCell(0, 0, {'A', 0x07});
  pc_->SetCursor(15, 0);
  pc_->SetTextAttribute(0x07);
  EXPECT_EXIT(pc_->Exit(3), testing::ExitedWithCode(3), "");
  std::string drawn = pty_.Drawn();
  EXPECT_TRUE(drawn.ends_with(std::string(kReset) + "\x1b[2;1H")) << testing::PrintToString(drawn);
  EXPECT_TRUE(pty_.IsCooked());
}

}  // namespace
