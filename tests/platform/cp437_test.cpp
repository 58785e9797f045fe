#include "platform/posix/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/posix/posix_services.h"

namespace {

using platform::posix::Cp437ToUtf8;

// The code point of a UTF-8 sequence of one character; -1 when it is not one.
long DecodeOne(std::string_view bytes) {
  if (bytes.empty())
    return -1;
  unsigned char lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || bytes.size() != length)
    return -1;
  long codePoint = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80)
      return -1;
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  return codePoint;
}

TEST(Cp437ToUtf8, EveryCodeIsOnePrintableCharacter) {
  std::set<long> upperHalf;
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    long codePoint = DecodeOne(Cp437ToUtf8(static_cast<std::uint8_t>(code)));
    ASSERT_GE(codePoint, 0x20);
    EXPECT_NE(codePoint, 0x7F);
    EXPECT_FALSE(codePoint >= 0x80 && codePoint < 0xA0) << "a C1 control";
    if (code >= 32 && code < 127) {
      EXPECT_EQ(codePoint, code);
    }
    if (code >= 128) {
      upperHalf.insert(codePoint);
    }
  }
  // Typed characters are found back by their glyph, so no two may share one.
  EXPECT_EQ(upperHalf.size(), 128u);
}

TEST(Cp437ToUtf8, ShowsThePcGlyphs) {
  struct Glyph {
    std::uint8_t code;
    std::string_view text;
  };
  constexpr Glyph kGlyphs[] = {
      {0x00, " "}, {0x01, "☺"}, {0x07, "•"}, {0x0A, "◙"}, {0x0D, "♪"}, {0x10, "►"},
      {0x1B, "←"}, {0x1F, "▼"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0xB3, "│"}, {0xC9, "╔"},
      {0xCD, "═"}, {0xDB, "█"}, {0xE1, "ß"}, {0xFB, "√"}, {0xFE, "■"},
  };
  for (const Glyph& glyph : kGlyphs) {
    SCOPED_TRACE(glyph.code);
    EXPECT_EQ(Cp437ToUtf8(glyph.code), glyph.text);
  }
}

TEST(ConsoleText, KeepsLineControlsAndShowsOtherControlsAsGlyphs) {
  EXPECT_EQ(platform::posix::ConsoleText("a\r\n\a\b\tz"), "a\r\n\a\b\tz");
  EXPECT_EQ(platform::posix::ConsoleText("\x1b[2J\xFB"), "←[2J√");
}

}  // namespace
