#include "console/console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/screen_pc.h"
#include "support/fake_services.h"

namespace console_test {
namespace {

using testsupport::FakeServices;

class ConsoleTest : public ScreenPcTest {};

struct AttributeCase {
  std::int16_t foreground;
  std::int16_t background;
  std::uint8_t attribute;
};

constexpr AttributeCase kAttributeCases[] = {
    {7, 0, 0x07},  {15, 1, 0x1F}, {11, 1, 0x1B},  {0, 7, 0x70}, {31, 4, 0xCF},
    {16, 0, 0x80}, {15, 9, 0x1F}, {20, 15, 0xF4}, {0, 8, 0x00}, {26, 12, 0xCA},
};

TEST_P(ConsoleTest, WriteGivesEachCellTheCurrentColours) {
  for (const AttributeCase& c : kAttributeCases) {
    SCOPED_TRACE(testing::Message() << "fg " << c.foreground << " bg " << c.background);
    console::SetColours(pc(), c.foreground, c.background);
    EXPECT_EQ(console::CurrentAttribute(), c.attribute);
    console::MoveCursor(pc(), 7, 30);
    console::Write(pc(), "Ok");
    EXPECT_EQ(CellAt(7, 30).character, 'O');
    EXPECT_EQ(CellAt(7, 31).character, 'k');
    EXPECT_EQ(CellAt(7, 30).attribute, c.attribute);
    EXPECT_EQ(CellAt(7, 31).attribute, c.attribute);
    if (fake()) {
      EXPECT_EQ(fake()->TextAttribute(), c.attribute);
    }
  }
}

TEST_P(ConsoleTest, StartsLightGreyOnBlackAtHome) {
  PaintScreen();
  console::Write(pc(), "A");
  EXPECT_EQ(CellAt(1, 1).character, 'A');
  EXPECT_EQ(CellAt(1, 1).attribute, 0x07);
  ExpectPainted(1, 2);
  ExpectPainted(2, 1);
}

TEST_P(ConsoleTest, WriteLeavesTheCursorRightOfTheTextAndNeighboursAlone) {
  PaintScreen();
  console::MoveCursor(pc(), 12, 40);
  console::Write(pc(), "abc");
  EXPECT_EQ(RowText(12).substr(39, 3), "abc");
  ExpectPainted(12, 39);
  ExpectPainted(12, 43);
  ExpectCursor(12, 43);

  console::Write(pc(), "");
  EXPECT_EQ(console::state.column, 43);
  ExpectPainted(12, 43);
}

TEST_P(ConsoleTest, WriteShowsEveryByteAsItsCharacter) {
  std::string all(256, '\0');
  for (int code = 0; code < 256; ++code) {
    all[static_cast<std::size_t>(code)] = static_cast<char>(code);
  }
  console::MoveCursor(pc(), 1, 1);
  console::Write(pc(), all.substr(0, 240));
  console::MoveCursor(pc(), 4, 1);
  console::Write(pc(), all.substr(240));
  for (int code = 0; code < 256; ++code) {
    const int row = code < 240 ? 1 + code / 80 : 4;
    const int column = code < 240 ? 1 + code % 80 : 1 + code - 240;
    EXPECT_EQ(CellAt(row, column).character, code) << "code " << code;
  }
}

TEST_P(ConsoleTest, WritePastColumnEightyGoesOnInTheNextRow) {
  console::MoveCursor(pc(), 3, 79);
  console::Write(pc(), "wxyz");
  EXPECT_EQ(CellAt(3, 79).character, 'w');
  EXPECT_EQ(CellAt(3, 80).character, 'x');
  EXPECT_EQ(CellAt(4, 1).character, 'y');
  EXPECT_EQ(CellAt(4, 2).character, 'z');
  ExpectCursor(4, 3);
}

TEST_P(ConsoleTest, WriteNeverGoesBelowTheLastCell) {
  PaintScreen();
  console::MoveCursor(pc(), 25, 79);
  console::Write(pc(), "pqr");
  EXPECT_EQ(CellAt(25, 79).character, 'p');
  EXPECT_EQ(CellAt(25, 80).character, 'r');
  ExpectCursor(25, 80);
  ExpectPainted(1, 1);
  ExpectPainted(24, 80);

  console::WriteLine(pc(), "");
  ExpectCursor(25, 1);
}

TEST_P(ConsoleTest, WriteLineEndsInColumnOneOfTheNextRow) {
  console::MoveCursor(pc(), 8, 20);
  console::WriteLine(pc(), "line");
  EXPECT_EQ(RowText(8).substr(19, 4), "line");
  ExpectCursor(9, 1);
}

TEST_P(ConsoleTest, ClearScreenBlanksRowsOneToTwentyFourOnly) {
  PaintScreen();
  console::SetColours(pc(), 15, 1);
  console::MoveCursor(pc(), 17, 33);
  console::ClearScreen(pc());
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(RowText(row), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(RowAttributes(row), std::string(80, '\x1F')) << "row " << row;
  }
  ExpectRowsPainted(25, 25);
  ExpectCursor(1, 1);
  EXPECT_EQ(console::state.foreground, 15);
  EXPECT_EQ(console::state.background, 1);
}

TEST_P(ConsoleTest, SetColoursAndMoveCursorChangeNoCell) {
  PaintScreen();
  console::SetColours(pc(), 31, 15);
  console::MoveCursor(pc(), 25, 80);
  console::MoveCursor(pc(), 1, 1);
  ExpectRowsPainted(1, 25);
}

struct RefusedCall {
  const char* name;
  bool colours;  // SetColours(a, b), else MoveCursor(a, b)
  std::int16_t a;
  std::int16_t b;
};

constexpr RefusedCall kRefusedCalls[] = {
    {"foreground 32", true, 32, 0}, {"foreground -1", true, -1, 0}, {"background 16", true, 7, 16},
    {"background -1", true, 7, -1}, {"row 0", false, 0, 1},         {"row 26", false, 26, 1},
    {"column 0", false, 1, 0},      {"column 81", false, 1, 81},
};

TEST_P(ConsoleTest, OutOfRangeValuesEndTheRunWithIllegalFunctionCall) {
  for (const RefusedCall& call : kRefusedCalls) {
    SCOPED_TRACE(call.name);
    EXPECT_EXIT(
        {
          ReportOutputOnExit();
          if (call.colours) {
            console::SetColours(pc(), call.a, call.b);
          } else {
            console::MoveCursor(pc(), call.a, call.b);
          }
        },
        testing::ExitedWithCode(255), "Illegal function call");
  }
}

TEST_P(ConsoleTest, BeepDrawsNothing) {
  PaintScreen();
  console::MoveCursor(pc(), 5, 6);
  console::Beep(pc());
  ExpectRowsPainted(1, 25);
  ExpectCursor(5, 6);
  if (fake()) {
    EXPECT_EQ(fake()->StandardOutput(), "\a");
  }
}

TEST_P(ConsoleTest, PauseOfOneSecondAsksEighteenTicksOfATerminal) {
  const auto start = std::chrono::steady_clock::now();
  console::Pause(pc(), 1);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (fake()) {
    ASSERT_EQ(fake()->Waits().size(), 1u);
    EXPECT_EQ(fake()->Waits()[0].requestedTicks, 18u);
  } else {
    // This PC has no terminal: no one watches, and the pause costs nothing
    // (a terminal's pause is timed in tests/platform/keyboard_test.cpp).
    EXPECT_LT(elapsed, std::chrono::milliseconds(100));
  }
}

INSTANTIATE_ON_EVERY_PC(ConsoleTest);

// What only the fake can script: the keyboard, the clock and standard input.
class ConsoleKeysTest : public testing::Test {
 protected:
  void SetUp() override { console::state = {}; }
  FakeServices pc;
};

TEST(PauseTicks, EighteenASecondAndAFifthRounded) {
  struct Case {
    std::int32_t seconds;
    std::int32_t ticks;
  };
  constexpr Case kCases[] = {
      {0, 0},
      {1, 18},
      {2, 36},
      {3, 55},
      {4, 73},
      {5, 91},
      {7, 127},
      {8, 146},
      {10, 182},
      {-3, 0},
      {2147483647, 2147483647},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s");
    EXPECT_EQ(console::PauseTicks(c.seconds), c.ticks);
  }
}

TEST_F(ConsoleKeysTest, PollKeyReturnsCharactersAndScanCodesInOrder) {
  EXPECT_EQ(console::PollKey(pc), "");
  pc.PressKey(FakeServices::Key('y', 0x15));
  pc.PressKey(FakeServices::Key('\0', 0x3B));  // F1
  pc.PressKey(FakeServices::Key('\r', 0x1C));
  EXPECT_EQ(console::PollKey(pc), "y");
  EXPECT_EQ(console::PollKey(pc), std::string("\0\x3B", 2));
  EXPECT_EQ(console::PollKey(pc), "\r");
  EXPECT_EQ(console::PollKey(pc), "");
  EXPECT_TRUE(pc.Waits().empty());
}

TEST_F(ConsoleKeysTest, PauseIsNotEndedByAKeyAlreadyWaiting) {
  pc.PressKey(FakeServices::Key('q'));
  console::Pause(pc, 1);
  ASSERT_EQ(pc.Waits().size(), 1u);
  EXPECT_EQ(pc.Waits()[0].waitedTicks, 18u);
  EXPECT_FALSE(pc.Waits()[0].endedByKey);
  EXPECT_EQ(console::PollKey(pc), "q");
}

TEST_F(ConsoleKeysTest, PauseEndsOnANewKeyThatStaysForPollKey) {
  pc.PressKeyAt(9, FakeServices::Key(' ', 0x39));
  console::Pause(pc, 2);
  ASSERT_EQ(pc.Waits().size(), 1u);
  EXPECT_EQ(pc.Waits()[0].requestedTicks, 36u);
  EXPECT_EQ(pc.Waits()[0].waitedTicks, 9u);
  EXPECT_TRUE(pc.Waits()[0].endedByKey);
  EXPECT_EQ(pc.Now(), 9u);
  EXPECT_EQ(console::PollKey(pc), " ");
  EXPECT_EQ(console::PollKey(pc), "");
}

// Input that ended is no key: the run ends in the report with 255, never
// with a status a batch file reads as "nothing changed".
TEST_F(ConsoleKeysTest, PollKeyReadsRedirectedStandardInputAndEndsTheRunInTheReportAtItsEnd) {
  pc.standardInputIsConsole = false;
  pc.SetStandardInput(std::string("a\0", 2));
  pc.PressKey(FakeServices::Key('k'));
  EXPECT_EQ(console::PollKey(pc), "a");
  EXPECT_EQ(console::PollKey(pc), std::string(1, '\0'));
  EXPECT_EQ(pc.KeysWaiting(), 1u);
  // The report goes to standard output; the dying child shows it on stderr.
  pc.onExit = [](const FakeServices& fake, std::uint8_t) {
    std::fputs(fake.StandardOutput().c_str(), stderr);
  };
  EXPECT_EXIT(console::PollKey(pc), testing::ExitedWithCode(255), "Input past end of file");
}

}  // namespace
}  // namespace console_test
