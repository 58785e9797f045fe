#include "debug/command_parser.h"

namespace debug {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsSeparator(char c) {
  return IsBlank(c) || c == ',';
}

char UpperCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::optional<std::uint32_t> HexDigit(char c) {
  c = UpperCase(c);
  if (c >= '0' && c <= '9') {
    return static_cast<std::uint32_t>(c - '0');
  }
  if (c >= 'A' && c <= 'F') {
    return static_cast<std::uint32_t>(c - 'A' + 10);
  }
  return std::nullopt;
}

}  // namespace

void CommandParser::SkipSeparators() {
  while (position_ < line_.size() && IsSeparator(line_[position_])) {
    ++position_;
  }
}

bool CommandParser::AtEnd() {
  SkipSeparators();
  return position_ == line_.size();
}

void CommandParser::SkipBlanks() {
  while (position_ < line_.size() && IsBlank(line_[position_])) {
    ++position_;
  }
}

std::optional<char> CommandParser::TakeLetter() {
  if (position_ == line_.size()) {
    return std::nullopt;
  }
  return UpperCase(line_[position_++]);
}

std::optional<std::uint32_t> CommandParser::TakeNumber(std::uint32_t maximum) {
  if (AtEnd()) {
    return std::nullopt;
  }
  const std::size_t start = position_;
  std::uint32_t value = 0;
  while (position_ < line_.size() && !IsSeparator(line_[position_])) {
    const std::optional<std::uint32_t> digit = HexDigit(line_[position_]);
    if (!digit) {
      return std::nullopt;
    }
    // Checked before the shift, so a long run of digits cannot wrap around.
    // A value too large is the number's fault as a whole.
    if (*digit > maximum || value > (maximum - *digit) / 16) {
      position_ = start;
      return std::nullopt;
    }
    value = value * 16 + *digit;
    ++position_;
  }
  if (position_ == start) {
    return std::nullopt;
  }
  return value;
}

std::string_view CommandParser::TakeRest() {
  SkipBlanks();
  std::size_t end = line_.size();
  while (end > position_ && IsBlank(line_[end - 1])) {
    --end;
  }
  const std::string_view rest = line_.substr(position_, end - position_);
  position_ = line_.size();
  return rest;
}

}  // namespace debug
