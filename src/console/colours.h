#pragma once

// The sixteen colours of the PC text screen by their numbers, the blink a
// foreground adds, and the attribute byte a cell gets from a pair of colours.

#include <cstdint>

namespace console {

inline constexpr std::int16_t kBlack = 0;
inline constexpr std::int16_t kBlue = 1;
inline constexpr std::int16_t kGreen = 2;
inline constexpr std::int16_t kCyan = 3;
inline constexpr std::int16_t kRed = 4;
inline constexpr std::int16_t kMagenta = 5;
inline constexpr std::int16_t kBrown = 6;
inline constexpr std::int16_t kLightGrey = 7;
inline constexpr std::int16_t kDarkGrey = 8;
inline constexpr std::int16_t kLightBlue = 9;
inline constexpr std::int16_t kLightGreen = 10;
inline constexpr std::int16_t kLightCyan = 11;
inline constexpr std::int16_t kLightRed = 12;
inline constexpr std::int16_t kLightMagenta = 13;
inline constexpr std::int16_t kYellow = 14;
inline constexpr std::int16_t kBrightWhite = 15;

// Added to a foreground: the same colour, blinking (foregrounds 16 to 31).
inline constexpr std::int16_t kBlinking = 16;

// The attribute byte of a foreground (0 to 31) on a background (0 to 15):
// bit 7 the blink, bits 4 to 6 the background mod 8, bits 0 to 3 the
// foreground mod 16.
constexpr std::uint8_t Attribute(std::int16_t foreground, std::int16_t background) {
  const int blink = foreground >= kBlinking ? 128 : 0;
  return static_cast<std::uint8_t>(blink + 16 * (background % 8) + foreground % 16);
}

}  // namespace console
