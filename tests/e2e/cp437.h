#pragma once

// Code page 437 as a terminal shows it: every byte as its glyph, the control
// codes 1-31 and 127 included. The end-to-end tests read the screen back from
// the terminal with this table, kept apart from the platform's own so that a
// wrong glyph in either shows up.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace e2e {

// The Unicode code point of a code page 437 byte (0 maps to U+0000).
char32_t Cp437ToUnicode(std::uint8_t byte);

// The code page 437 byte of a code point, none when the page has no glyph for
// it. U+0000 and the space both give 32; a few look-alike code points that
// terminals and fonts use in place of the page's own (β for ß, μ for µ, ...)
// give the byte they stand for.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);

// Code page 437 text as UTF-8, every byte as its glyph.
std::string Cp437ToUtf8(std::string_view cp437);

// UTF-8 text as code page 437; a code point the page lacks becomes '?'.
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace e2e
