#include "host/settings_fields.h"

#include "host/error_report.h"

namespace host {
namespace {

constexpr char kCtrlZ = 26;
constexpr std::size_t kLongestText = 32767;
// One past the largest magnitude a 16-bit value holds (that of -32768):
// counting stops there, so no run of digits can wrap the count.
constexpr std::int32_t kMagnitudeBound = 32769;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

NumberValue ParseNumberText(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) {
    return {0, kIllegalFunctionCall};
  }
  std::int32_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) {
      return {0, kIllegalFunctionCall};
    }
    if (magnitude < kMagnitudeBound) {
      magnitude = magnitude * 10 + (text[i] - '0');
    }
  }
  const std::int32_t value = negative ? -magnitude : magnitude;
  if (value < -32768 || value > 32767) {
    return {0, kOverflow};
  }
  return {static_cast<std::int16_t>(value), {}};
}

SettingsFieldReader::SettingsFieldReader(std::string_view content)
    : content_(content.substr(0, content.find(kCtrlZ))) {}

void SettingsFieldReader::SkipSpaces() {
  while (Next(' ')) {
    ++position_;
  }
}

void SettingsFieldReader::EndField() {
  if (Next(',') || Next('\n')) {
    ++position_;
  } else if (Next('\r')) {
    ++position_;
    if (Next('\n')) {
      ++position_;
    }
  }
}

std::string_view SettingsFieldReader::ReadText(std::string& value) {
  value.clear();
  while (Next(' ') || Next('\t')) {
    ++position_;
  }
  if (AtEnd()) {
    return kInputPastEndOfFile;
  }
  if (Next('"')) {
    ++position_;
    std::size_t close = content_.find('"', position_);
    if (close == std::string_view::npos) {
      close = content_.size();
    }
    if (close - position_ > kLongestText) {
      return kOutOfStringSpace;
    }
    value.assign(content_.substr(position_, close - position_));
    position_ = close;
    if (!AtEnd()) {
      ++position_;
    }
    SkipSpaces();
    EndField();
    return {};
  }
  for (; !AtEnd() && !Next(',') && !AtLineEnd(); ++position_) {
    if (value.size() == kLongestText) {
      return kOutOfStringSpace;
    }
    value += content_[position_];
  }
  // Trailing spaces go; trailing tabs stay, as they were typed.
  while (!value.empty() && value.back() == ' ') {
    value.pop_back();
  }
  EndField();
  return {};
}

std::string_view SettingsFieldReader::ReadNumber(std::int16_t& value, std::int16_t highest) {
  SkipSpaces();
  if (AtEnd()) {
    return kInputPastEndOfFile;
  }
  const std::size_t start = position_;
  while (!AtEnd() && !Next(',') && !Next(' ') && !AtLineEnd()) {
    ++position_;
  }
  const std::string_view text = content_.substr(start, position_ - start);
  if (Next(' ')) {
    SkipSpaces();
  }
  EndField();

  const NumberValue number = ParseNumberText(text);
  if (!number.error.empty()) {
    return number.error;
  }
  // A value the rest of the run is not made for (a drive code that protects
  // no drive, a negative size) would fail later and say nothing.
  if (number.value < 0 || number.value > highest) {
    return kIllegalFunctionCall;
  }
  value = number.value;
  return {};
}

}  // namespace host
