#pragma once

// The text console: an 80x25 colour screen written at explicit positions, a
// keyboard read without waiting, a pause that a key cuts short, the bell.
// Rows and columns count from 1. A value out of range ends the run with
// "Illegal function call".

#include <cstdint>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "platform/platform.h"

namespace console {

// The current colours and cursor, one for the process, never reset.
struct ConsoleState {
  std::int16_t foreground = kLightGrey;  // 16 to 31 blink
  std::int16_t background = kBlack;
  std::int16_t row = 1;
  std::int16_t column = 1;
};

extern ConsoleState state;

// Blanks rows 1 to 24 in the current colours; the cursor goes home.
void ClearScreen(platform::Services& pc);
void SetColours(platform::Services& pc, std::int16_t foreground, std::int16_t background);
void MoveCursor(platform::Services& pc, std::int16_t row, std::int16_t column);
// Puts each byte at the cursor as its code page 437 glyph, moving right.
void Write(platform::Services& pc, std::string_view text);
// Write, then the cursor goes to column 1 of the next row.
void WriteLine(platform::Services& pc, std::string_view text);
// Writes the bell character to standard output; nothing is drawn.
void Beep(platform::Services& pc);
// The next key: 1 byte, or 0 and the scan code; empty when none waits. With
// standard input redirected, its next byte; its end ends the run with 0.
std::string PollKey(platform::Services& pc);
// Waits seconds, or until a key is pressed; the key stays to be polled.
void Pause(platform::Services& pc, std::int32_t seconds);

// The attribute byte for the current colours.
std::uint8_t CurrentAttribute();

// Ticks that Pause waits for seconds: 18 a second plus one for every five.
std::int32_t PauseTicks(std::int32_t seconds);

}  // namespace console
