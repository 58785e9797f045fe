#pragma once

// The field syntax of the settings file: text and number fields separated by
// commas or line ends, read one after another from the file's content.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// A number field's value, or the report's message when its text is none.
struct NumberValue {
  std::int16_t value = 0;
  std::string_view error;  // "Illegal function call", "Overflow" or ""
};

// Reads text that is a whole decimal integer, an optional sign and digits
// only: "Overflow" past the 16-bit range, "Illegal function call" for any
// other text, the empty text included.
NumberValue ParseNumberText(std::string_view text);

// Reads fields in order from a settings file's content, which ends at its
// first Ctrl-Z. A line end is a carriage return, its line feed, or a line
// feed alone. Each Read answers the report's message, or "" when it read.
class SettingsFieldReader {
 public:
  explicit SettingsFieldReader(std::string_view content);

  // No character remains before the end of the content.
  bool AtEnd() const { return position_ == content_.size(); }

  std::string_view ReadText(std::string& value);
  // A number from 0 to highest; one outside that fails as "Illegal function
  // call", as does a field that is not a number.
  std::string_view ReadNumber(std::int16_t& value, std::int16_t highest);

 private:
  bool Next(char c) const { return position_ < content_.size() && content_[position_] == c; }
  bool AtLineEnd() const { return Next('\r') || Next('\n'); }
  void SkipSpaces();
  // Consumes a comma or a line end.
  void EndField();

  std::string_view content_;
  std::size_t position_ = 0;
};

}  // namespace host
