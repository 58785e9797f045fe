#include "platform/posix/terminal_screen.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/posix/cp437.h"
#include "platform/posix/posix_services.h"
#include "pseudo_terminal.h"
#include "support/temp_pc.h"

namespace {

using platform::Cell;
using platform::posix::PosixServices;
using platformtest::PseudoTerminal;

// What a terminal shows of drawn bytes once the escape sequences are taken
// out: CSI sequences (ESC [ ... final) and cursor save and restore (ESC 7, 8).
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

TEST(SgrForAttribute, GivesThePcColoursTheirTerminalNumbers) {
  struct Case {
    std::uint8_t attribute;
    std::string_view sgr;
  };
  constexpr Case kCases[] = {
      {0x07, "\x1b[0;37;40m"},   {0x1F, "\x1b[0;97;44m"},   {0x01, "\x1b[0;34;40m"},
      {0x04, "\x1b[0;31;40m"},   {0x06, "\x1b[0;33;40m"},   {0x03, "\x1b[0;36;40m"},
      {0x4E, "\x1b[0;93;41m"},   {0x08, "\x1b[0;90;40m"},   {0x70, "\x1b[0;30;47m"},
      {0xCF, "\x1b[0;97;41;5m"}, {0x9E, "\x1b[0;93;44;5m"}, {0x2A, "\x1b[0;92;42m"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.attribute);
    EXPECT_EQ(platform::posix::SgrForAttribute(c.attribute), c.sgr);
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
  EXPECT_NE(drawn.find("\x1b[25;80H\x1b[0;93;41mZ"), std::string::npos)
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

TEST_F(TerminalScreenTest, TheCursorAndTextColoursFollowTheProgram) {
  pc_->PutCell(0, 0, {'A', 0x07});
  pc_->SetCursor(15, 0);
  pc_->SetTextAttribute(0x0F);
  pc_->FinishTerminal();
  std::string drawn = pty_.Drawn();
  EXPECT_TRUE(drawn.ends_with("\x1b[16;1H\x1b[0;97;40m")) << testing::PrintToString(drawn);
  EXPECT_TRUE(pty_.IsCooked());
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
  // After its text, the terminal cursor stays where the text left it.
  EXPECT_TRUE(drawn.ends_with("\x1b[6;11H\x1b[0;97;44m\r\nHi←√!")) << testing::PrintToString(drawn);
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
  EXPECT_NE(pty_.Drawn().find("\x1b[3;3H\x1b[0;37;40mQ"), std::string::npos);
}

TEST_F(TerminalScreenTest, ExitLeavesTheTerminalAsItWasFound) {
  pc_->PutCell(0, 0, {'A', 0x07});
  pc_->SetCursor(15, 0);
  pc_->SetTextAttribute(0x07);
  EXPECT_EXIT(pc_->Exit(3), testing::ExitedWithCode(3), "");
  std::string drawn = pty_.Drawn();
  EXPECT_TRUE(drawn.ends_with("\x1b[16;1H")) << testing::PrintToString(drawn);
  EXPECT_TRUE(pty_.IsCooked());
}

}  // namespace
