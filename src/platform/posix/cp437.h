#pragma once

// Code page 437 as the terminal shows it.

#include <cstdint>
#include <string_view>

namespace platform::posix {

// The UTF-8 text of the glyph that a PC shows for a code page 437 character:
// the control codes 0-31 and 127 come out as their pictures, never as control
// bytes.
std::string_view Cp437ToUtf8(std::uint8_t character);

}  // namespace platform::posix
