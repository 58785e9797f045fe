#pragma once

// The field syntax of the settings file: text and number fields separated by
// commas or line ends, read one after another from the file's content.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// A number field's value after rounding, or the overflow of the 16-bit range.
struct NumberValue {
  std::int16_t value = 0;
  bool overflow = false;
};

// Reads the number at the front of text (sign, digits, decimal point, E or D
// exponent; or &H hexadecimal, &O or & octal), rounded half to even. Text
// after the number is ignored; text without a number gives 0.
NumberValue ParseNumberText(std::string_view text);

// Reads fields in order from a settings file's content, which ends at its
// first Ctrl-Z. Each Read answers the report's message, or "" when it read.
class SettingsFieldReader {
 public:
  explicit SettingsFieldReader(std::string_view content);

  // No character remains before the end of the content.
  bool AtEnd() const { return position_ == content_.size(); }

  std::string_view ReadText(std::string& value);
  std::string_view ReadNumber(std::int16_t& value);

 private:
  bool Next(char c) const { return position_ < content_.size() && content_[position_] == c; }
  void SkipSpaces();
  // Consumes a comma, or a carriage return and the line feed after it.
  void EndField();

  std::string_view content_;
  std::size_t position_ = 0;
};

}  // namespace host
