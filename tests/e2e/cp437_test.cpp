#include "cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace e2e {
namespace {

TEST(Cp437, EveryByteHasItsOwnGlyphAndReadsBack) {
  std::set<char32_t> seen;
  for (int byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_GE(glyph, 0x20u) << "control code left as itself";
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph used twice";
    EXPECT_EQ(UnicodeToCp437(glyph), byte);
  }
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  static constexpr Case kCases[] = {
      {1, U'☺'},   {7, U'•'},   {13, U'♪'},  {31, U'▼'},   {127, U'⌂'}, {179, U'│'},
      {184, U'╕'}, {190, U'╛'}, {205, U'═'}, {212, U'╘'},  {213, U'╒'}, {225, U'ß'},
      {251, U'√'}, {255, 0xA0}, {'A', U'A'}, {0x9E, U'₧'},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph);
  }
}

TEST(Cp437, EmptyCellLookAlikesAndUnknownCodePoints) {
  EXPECT_EQ(UnicodeToCp437(0), 32);
  EXPECT_EQ(UnicodeToCp437(U'β'), 0xE1);
  EXPECT_EQ(UnicodeToCp437(U'μ'), 0xE6);
  EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);
}

TEST(Cp437, Utf8RoundTrip) {
  const std::string cp437 = "OK \xFB \xD5\xCD\xB8 \x01\x7F";
  const std::string utf8 = Cp437ToUtf8(cp437);
  EXPECT_EQ(utf8, "OK √ ╒═╕ ☺⌂");
  EXPECT_EQ(Utf8ToCp437(utf8), cp437);
  EXPECT_EQ(Utf8ToCp437("a€b"), "a?b");
}

}  // namespace
}  // namespace e2e
