#include "platform/posix/screen_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/case_name.h"

namespace {

using platform::kScreenColumns;
using platform::kScreenRows;
using platform::posix::ScreenCharacters;
using platform::posix::ScreenRowsText;

ScreenCharacters Blank() {
  ScreenCharacters characters;
  characters.fill(' ');
  return characters;
}

void Put(ScreenCharacters& characters, int row, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    characters[row * kScreenColumns + i] = static_cast<std::uint8_t>(text[i]);
  }
}

TEST(ScreenRowsText, KeepsRowsWithTextInUtf8) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string_view>> rows;
    std::string text;
  };
  const Case kCases[] = {
      {"a blank screen", {}, ""},
      {"leading blanks kept, trailing cut", {{0, "   OK  "}}, "   OK\n"},
      {"blank rows left out, the last row kept", {{2, "A"}, {24, "B"}}, "A\nB\n"},
      {"code page 437 as the terminal shows it", {{0, "\xFB\xCD\x01"}}, "√═☺\n"},
      {"NUL and 255 are blanks at the end", {{0, std::string_view("A\0\xFF", 3)}}, "A\n"},
      {"a row of NUL and 255 is blank", {{0, std::string_view("\0\xFF\0", 3)}}, ""},
      {"blanks inside a row are kept", {{0, std::string_view("A\0B", 3)}}, "A B\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenCharacters characters = Blank();
    for (const auto& [row, text] : c.rows) {
      Put(characters, row, text);
    }
    EXPECT_EQ(ScreenRowsText(characters), c.text);
  }
}

// What the program does to the screen, in the order it does it.
struct Step {
  enum Kind { kDraw, kLook, kClear, kBell, kEnd } kind;
  int row = 0;
  int column = 0;
  const char* text = "";
};

constexpr Step Draw(int row, int column, const char* text) {
  return {Step::kDraw, row, column, text};
}
constexpr Step kLook{Step::kLook};
constexpr Step kClear{Step::kClear};
constexpr Step kBell{Step::kBell};
constexpr Step kEnd{Step::kEnd};

struct ScreensCase {
  const char* name;
  std::vector<Step> steps;
  const char* written;
};

std::ostream& operator<<(std::ostream& out, const ScreensCase& c) {
  return out << c.name;
}

const ScreensCase kScreensCases[] = {
    {"DrawnInStepsComesOutOnce",
     {Draw(0, 0, "TITLE"), kLook, Draw(2, 0, "LINE 1"), kLook, Draw(3, 0, "LINE 2"), kEnd},
     "TITLE\nLINE 1\nLINE 2\n"},
    {"AClearEndsTheScreen",
     {Draw(0, 0, "ONE"), kLook, kClear, Draw(0, 0, "TWO"), kLook, kEnd},
     "ONE\n\nTWO\n"},
    {"TextDrawnAfterTheLastWaitStaysInItsScreen",
     {Draw(0, 0, "ONE"), kLook, Draw(1, 0, "MORE"), kClear, Draw(0, 0, "TWO"), kEnd},
     "ONE\nMORE\n\nTWO\n"},
    {"ATitleOverAFrameEdgeEndsNothing",
     {Draw(0, 0, "=========="), Draw(0, 2, " T I "), kLook, kEnd},
     "== T I ===\n"},
    {"TextDrawnOverTextIsANewScreen",
     {Draw(0, 0, "ONE"), kLook, Draw(0, 0, "TWO"), kLook, kEnd},
     "ONE\n\nTWO\n"},
    {"NothingNewWritesNothingMore", {Draw(0, 0, "ONE"), kLook, kLook, kEnd, kLook, kEnd}, "ONE\n"},
    {"AClearedScreenWritesNothing", {Draw(0, 0, "ONE"), kLook, kClear, kLook, kEnd}, "ONE\n"},
    {"ABlankStartWritesNoBlankLine", {kClear, kLook, Draw(0, 0, "ONE"), kEnd}, "ONE\n"},
    // The bell of the second screen comes after the first, on the line
    // between them.
    {"ABellStandsBetweenTheScreens",
     {Draw(0, 0, "ONE"), kLook, kClear, Draw(0, 0, "TWO"), kBell, Draw(1, 0, "MORE"), kEnd},
     "ONE\n\a\nTWO\nMORE\n"},
    {"ABellOverAScreenEndsTheOneBelow",
     {Draw(0, 0, "ONE"), kLook, Draw(0, 0, "TWO"), kBell, kEnd},
     "ONE\n\a\nTWO\n"},
};

class ScreenTextTest : public testing::TestWithParam<ScreensCase> {
 protected:
  void SetUp() override { ASSERT_NE(file_, nullptr); }
  void TearDown() override { std::fclose(file_); }

  std::string Written() {
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    lseek(fileno(file_), 0, SEEK_SET);
    while ((got = read(fileno(file_), buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }

  std::FILE* file_ = std::tmpfile();
};

TEST_P(ScreenTextTest, WritesEachScreenOnceWithItsFinalText) {
  using namespace platform::posix;
  Terminal terminal(TerminalUse::kNone);
  ErrorLines notices(terminal);
  TerminalScreen screen(terminal, notices);
  ScreenText text(fileno(file_));
  auto put = [&](int row, int column, std::uint8_t character) {
    const platform::Cell cell{character, 0x07};
    text.BeforePut(screen, row, column, cell);
    screen.PutCell(row, column, cell);
  };
  for (const Step& step : GetParam().steps) {
    switch (step.kind) {
      case Step::kDraw:
        for (int i = 0; step.text[i] != '\0'; ++i) {
          put(step.row, step.column + i, static_cast<std::uint8_t>(step.text[i]));
        }
        break;
      case Step::kLook:
        text.Look(screen);
        break;
      case Step::kClear:
        // As the console clears: its 24 text rows, cell by cell.
        for (int row = 0; row < kScreenRows - 1; ++row) {
          for (int column = 0; column < kScreenColumns; ++column) {
            put(row, column, ' ');
          }
        }
        break;
      case Step::kBell:
        text.OtherOutput(screen);
        ASSERT_EQ(write(fileno(file_), "\a", 1), 1);
        break;
      case Step::kEnd:
        text.EndScreen(screen);
        break;
    }
  }
  EXPECT_EQ(Written(), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Runs, ScreenTextTest, testing::ValuesIn(kScreensCases),
                         testsupport::CaseName());

}  // namespace
