#include "host/settings_fields.h"

#include <array>

#include "host/error_report.h"

namespace host {
namespace {

constexpr char kCtrlZ = 26;
constexpr std::size_t kLongestText = 32767;

// Digits beyond the sixth significant one only matter as "nonzero or not":
// a value of more than five integer digits overflows anyway.
constexpr int kKeptDigits = 6;
constexpr std::int64_t kExponentLimit = 1000000000;

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  }
  return value < base ? value : -1;
}

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

NumberValue FromMagnitude(std::int32_t magnitude, bool negative) {
  const std::int32_t value = negative ? -magnitude : magnitude;
  if (value < -32768 || value > 32767) {
    return {0, true};
  }
  return {static_cast<std::int16_t>(value), false};
}

NumberValue ParseRadix(std::string_view text) {
  std::size_t i = 1;
  int base = 8;
  if (i < text.size() && Upper(text[i]) == 'H') {
    base = 16;
    ++i;
  } else if (i < text.size() && Upper(text[i]) == 'O') {
    ++i;
  }
  std::int32_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) {
      break;
    }
    magnitude = magnitude * base + digit;
    if (magnitude > 32767) {
      return {0, true};
    }
  }
  return FromMagnitude(magnitude, false);
}

}  // namespace

NumberValue ParseNumberText(std::string_view text) {
  if (!text.empty() && text[0] == '&') {
    return ParseRadix(text);
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // The mantissa is kept as its significant digits (leading zeros dropped),
  // their count, and the number of digits behind the decimal point; the value
  // is 0.D times ten to the power of (count + exponent - fraction digits).
  std::array<int, kKeptDigits> kept{};
  std::int64_t significant = 0;
  bool nonzeroBeyondKept = false;
  std::int64_t fractionDigits = 0;
  bool anyDigit = false;
  bool inFraction = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !inFraction) {
      inFraction = true;
      continue;
    }
    if (c < '0' || c > '9') {
      break;
    }
    anyDigit = true;
    if (inFraction) {
      ++fractionDigits;
    }
    if (significant == 0 && c == '0') {
      continue;
    }
    if (significant < kKeptDigits) {
      kept[significant] = c - '0';
    } else if (c != '0') {
      nonzeroBeyondKept = true;
    }
    ++significant;
  }
  if (!anyDigit) {
    return {};
  }

  std::int64_t exponent = 0;
  if (i < text.size() && (Upper(text[i]) == 'E' || Upper(text[i]) == 'D')) {
    ++i;
    bool exponentNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exponentNegative = text[i] == '-';
      ++i;
    }
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (exponent < kExponentLimit) {
        exponent = exponent * 10 + (text[i] - '0');
      }
    }
    if (exponentNegative) {
      exponent = -exponent;
    }
  }
  if (significant == 0) {
    return {};
  }

  const std::int64_t integerDigits = significant + exponent - fractionDigits;
  if (integerDigits > 5) {
    return {0, true};
  }
  if (integerDigits < 0) {
    return {};
  }
  auto digitAt = [&](std::int64_t index) {
    return index < significant && index < kKeptDigits ? kept[index] : 0;
  };
  std::int32_t magnitude = 0;
  for (std::int64_t d = 0; d < integerDigits; ++d) {
    magnitude = magnitude * 10 + digitAt(d);
  }
  const int firstFraction = digitAt(integerDigits);
  bool restNonzero = nonzeroBeyondKept;
  for (std::int64_t d = integerDigits + 1; d < kKeptDigits; ++d) {
    restNonzero = restNonzero || digitAt(d) != 0;
  }
  if (firstFraction > 5 || (firstFraction == 5 && (restNonzero || magnitude % 2 == 1))) {
    ++magnitude;
  }
  return FromMagnitude(magnitude, negative);
}

SettingsFieldReader::SettingsFieldReader(std::string_view content)
    : content_(content.substr(0, content.find(kCtrlZ))) {}

void SettingsFieldReader::SkipSpaces() {
  while (Next(' ')) {
    ++position_;
  }
}

void SettingsFieldReader::EndField() {
  if (Next(',')) {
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
  while (Next(' ') || Next('\t') || Next('\n')) {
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
  for (; !AtEnd() && !Next(',') && !Next('\r'); ++position_) {
    const char c = content_[position_];
    if (c == '\n') {
      continue;
    }
    if (value.size() == kLongestText) {
      return kOutOfStringSpace;
    }
    value += c;
  }
  // Trailing spaces go; trailing tabs stay, as they were typed.
  while (!value.empty() && value.back() == ' ') {
    value.pop_back();
  }
  EndField();
  return {};
}

std::string_view SettingsFieldReader::ReadNumber(std::int16_t& value) {
  SkipSpaces();
  if (AtEnd()) {
    return kInputPastEndOfFile;
  }
  auto endsNumber = [this] { return AtEnd() || Next(',') || Next(' ') || Next('\r'); };
  const std::size_t start = position_;
  while (!endsNumber() && !Next('\n')) {
    ++position_;
  }
  const std::string_view text = content_.substr(start, position_ - start);
  // A lone line feed ends the number, and the rest of the field is ignored.
  while (!endsNumber()) {
    ++position_;
  }
  if (Next(' ')) {
    SkipSpaces();
  }
  EndField();

  const NumberValue number = ParseNumberText(text);
  if (number.overflow) {
    return kOverflow;
  }
  value = number.value;
  return {};
}

}  // namespace host
