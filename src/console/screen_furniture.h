#pragma once

// The pieces every screen is built from: the double-lined frame, the centred
// line and the section banner.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/platform.h"

namespace console {

// A double-lined frame over rows top..bottom and columns left..left+width+1,
// edges in foreground on edgeBackground, inside blank on fillBackground.
// Leaves the colours (foreground, fillBackground).
void DrawFrame(platform::Services& pc, std::int16_t foreground, std::int16_t edgeBackground,
               std::int16_t top, std::int16_t left, std::int16_t width, std::int16_t bottom,
               std::int16_t fillBackground);

// Writes text at column (80 - length) / 2 of row; only its own cells change.
void CentreLine(platform::Services& pc, std::string_view text, std::int16_t foreground,
                std::int16_t background, std::int16_t row);

// The blue box over rows 1 to 3 with the version text and a title.
void SectionBanner(platform::Services& pc, std::string_view title);

// One line of a fixed screen: its row, its foreground and its text.
struct ScreenLine {
  std::int16_t row;
  std::int16_t foreground;
  std::string_view text;
};

// CentreLine of each line, in order, on the one background.
void CentreLines(platform::Services& pc, std::span<const ScreenLine> lines,
                 std::int16_t background);

// The column CentreLine starts a text of that length in.
std::int16_t CentreColumn(std::size_t length);

}  // namespace console
