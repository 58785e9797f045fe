#include "console/console.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "host/command_runner.h"
#include "host/error_report.h"

namespace console {

constinit ConsoleState state;

namespace {

constexpr std::int16_t kTextRows = 24;
constexpr std::int16_t kTicksPerSecond = 18;

// The platform counts rows and columns from 0.
void ShowCursor(platform::Services& pc) {
  pc.SetCursor(state.row - 1, state.column - 1);
}

}  // namespace

std::uint8_t CurrentAttribute() {
  return Attribute(state.foreground, state.background);
}

void ClearScreen(platform::Services& pc) {
  pc.FillCells(0, 0, kTextRows * platform::kScreenColumns, {' ', CurrentAttribute()});
  state.row = 1;
  state.column = 1;
  ShowCursor(pc);
}

void SetColours(platform::Services& pc, std::int16_t foreground, std::int16_t background) {
  if (foreground < 0 || foreground > kBlinking + kBrightWhite || background < 0 ||
      background > kBrightWhite) {
    host::Fail(pc, host::kIllegalFunctionCall);
  }
  state.foreground = foreground;
  state.background = background;
  // Text the program does not put into cells itself (the error report, the
  // prompt after the run) follows the console's colours, as on DOS.
  pc.SetTextAttribute(CurrentAttribute());
}

void MoveCursor(platform::Services& pc, std::int16_t row, std::int16_t column) {
  if (row < 1 || row > platform::kScreenRows || column < 1 || column > platform::kScreenColumns) {
    host::Fail(pc, host::kIllegalFunctionCall);
  }
  state.row = row;
  state.column = column;
  ShowCursor(pc);
}

void Write(platform::Services& pc, std::string_view text) {
  if (text.empty()) {
    return;
  }
  const std::uint8_t attribute = CurrentAttribute();
  for (const char byte : text) {
    pc.PutCell(state.row - 1, state.column - 1, {static_cast<std::uint8_t>(byte), attribute});
    // Past column 80 the text goes on at the start of the next row; the
    // screen never scrolls, so on row 25 the cursor stops at column 80.
    if (state.column < platform::kScreenColumns) {
      ++state.column;
    } else if (state.row < platform::kScreenRows) {
      ++state.row;
      state.column = 1;
    }
  }
  ShowCursor(pc);
}

void WriteLine(platform::Services& pc, std::string_view text) {
  Write(pc, text);
  if (state.row < platform::kScreenRows) {
    ++state.row;
  }
  state.column = 1;
  ShowCursor(pc);
}

void Beep(platform::Services& pc) {
  pc.WriteStandardOutput("\a");
}

std::string PollKey(platform::Services& pc) {
  if (!pc.StandardInputIsConsole()) {
    const std::optional<std::uint8_t> byte = pc.ReadStandardInput();
    // Input that ended is no answer: the run could not go on as asked.
    if (!byte) {
      host::Fail(pc, host::kInputPastEndOfFile);
    }
    return std::string(1, static_cast<char>(*byte));
  }
  const std::optional<platform::KeyCode> key = pc.TakeKey();
  if (!key) {
    return {};
  }
  const char character = static_cast<char>(*key & 0xFF);
  if (character != 0) {
    return std::string(1, character);
  }
  std::string extended(2, '\0');
  extended[1] = static_cast<char>(*key >> 8);
  return extended;
}

std::int32_t PauseTicks(std::int32_t seconds) {
  if (seconds <= 0) {
    return 0;
  }
  // 18.2 ticks a second: 18 whole ones, and a fifth of a second's worth
  // rounded to the nearest tick.
  const std::int32_t fifths = seconds / 5 + (seconds % 5 >= 3 ? 1 : 0);
  constexpr std::int32_t kMaximum = std::numeric_limits<std::int32_t>::max();
  if (seconds > (kMaximum - fifths) / kTicksPerSecond) {
    return kMaximum;
  }
  return kTicksPerSecond * seconds + fifths;
}

void Pause(platform::Services& pc, std::int32_t seconds) {
  const std::int32_t ticks = PauseTicks(seconds);
  if (ticks > 0) {
    pc.WaitTicks(static_cast<std::uint32_t>(ticks));
  }
}

}  // namespace console
