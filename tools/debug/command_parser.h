#pragma once

// Reads the parts of one debugger command line the way DEBUG does: blanks,
// tabs and commas separate parameters, numbers are hexadecimal, letters may
// be in either case, and every failure names the column it happened at.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace debug {

class CommandParser {
 public:
  explicit CommandParser(std::string_view line) : line_(line) {}

  // Skips blanks, tabs and commas.
  void SkipSeparators();
  // Skips separators; true when nothing but separators is left.
  bool AtEnd();
  // Skips blanks and tabs only (before a command letter, a file name, a value).
  void SkipBlanks();
  // The next character in upper case, taken; none at the end of the line.
  std::optional<char> TakeLetter();
  // A hexadecimal number after any separators, no greater than maximum. None
  // when there is none, the position left at the first character that is no
  // hexadecimal digit, or at the number when it is too large.
  std::optional<std::uint32_t> TakeNumber(std::uint32_t maximum);
  // The rest of the line after any blanks, without the blanks that end it.
  std::string_view TakeRest();

  // The column of the next character; where the caret of an error points.
  std::size_t Position() const { return position_; }

 private:
  std::string_view line_;
  std::size_t position_ = 0;
};

}  // namespace debug
