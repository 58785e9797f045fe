#include "console/screen_furniture.h"

#include <cstdint>
#include <string>

#include "console/colours.h"
#include "console/console.h"
#include "console/version_text.h"

namespace console {

namespace {

constexpr std::string_view kTopLeft = "\xD5";
constexpr std::string_view kHorizontal = "\xCD";
constexpr std::string_view kTopRight = "\xB8";
constexpr std::string_view kVertical = "\xB3";
constexpr std::string_view kBottomLeft = "\xD4";
constexpr std::string_view kBottomRight = "\xBE";

void WriteRepeated(platform::Services& pc, std::string_view piece, std::int16_t count) {
  for (std::int16_t i = 0; i < count; ++i) {
    Write(pc, piece);
  }
}

}  // namespace

void DrawFrame(platform::Services& pc, std::int16_t foreground, std::int16_t edgeBackground,
               std::int16_t top, std::int16_t left, std::int16_t width, std::int16_t bottom,
               std::int16_t fillBackground) {
  SetColours(pc, foreground, edgeBackground);

  MoveCursor(pc, top, left);
  Write(pc, kTopLeft);
  WriteRepeated(pc, kHorizontal, width);
  WriteLine(pc, kTopRight);

  const std::int16_t right = static_cast<std::int16_t>(left + width + 1);
  for (std::int16_t row = top + 1; row < bottom; ++row) {
    MoveCursor(pc, row, left);
    Write(pc, kVertical);
    MoveCursor(pc, row, right);
    Write(pc, kVertical);
  }

  MoveCursor(pc, bottom, left);
  Write(pc, kBottomLeft);
  WriteRepeated(pc, kHorizontal, width);
  Write(pc, kBottomRight);

  SetColours(pc, foreground, fillBackground);
  const std::string blanks(width > 0 ? static_cast<std::size_t>(width) : 0, ' ');
  for (std::int16_t row = top + 1; row < bottom; ++row) {
    MoveCursor(pc, row, static_cast<std::int16_t>(left + 1));
    Write(pc, blanks);
  }
}

std::int16_t CentreColumn(std::size_t length) {
  // Texts are at most 32,767 bytes; anything longer centres as far left as
  // that, which MoveCursor refuses all the same.
  const std::int32_t clipped = length > 32767 ? 32767 : static_cast<std::int32_t>(length);
  return static_cast<std::int16_t>((platform::kScreenColumns - clipped) / 2);
}

void CentreLine(platform::Services& pc, std::string_view text, std::int16_t foreground,
                std::int16_t background, std::int16_t row) {
  SetColours(pc, foreground, background);
  MoveCursor(pc, row, CentreColumn(text.size()));
  WriteLine(pc, text);
}

void CentreLines(platform::Services& pc, std::span<const ScreenLine> lines,
                 std::int16_t background) {
  for (const ScreenLine& line : lines) {
    CentreLine(pc, line.text, line.foreground, background, line.row);
  }
}

void SectionBanner(platform::Services& pc, std::string_view title) {
  DrawFrame(pc, kBrightWhite, kBlue, 1, 11, 55, 3, kBlue);
  CentreLine(pc, versionText, kLightCyan, kBlue, 1);
  CentreLine(pc, title, kBrightWhite, kBlue, 2);
}

}  // namespace console
