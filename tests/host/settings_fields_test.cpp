#include "host/settings_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/error_report.h"

namespace host {
namespace {

struct NumberCase {
  std::string_view text;
  std::int16_t value;
  std::string_view error;
};

constexpr std::string_view kNotANumber = kIllegalFunctionCall;

constexpr NumberCase kNumberCases[] = {
    {"0", 0, ""},
    {"7", 7, ""},
    {"+12", 12, ""},
    {"-12", -12, ""},
    {"-0", 0, ""},
    {"00000000000000000000000012", 12, ""},
    // The ends of the 16-bit range, and one past each.
    {"32767", 32767, ""},
    {"-32768", -32768, ""},
    {"32768", 0, kOverflow},
    {"-32769", 0, kOverflow},
    {"40000", 0, kOverflow},
    // A count that wrapped at 32 or 64 bits would come back in range.
    {"4294967296", 0, kOverflow},
    {"18446744073709551617", 0, kOverflow},
    {"-100000000000000000000000000000", 0, kOverflow},
    // Text that is not a whole integer is no number at all.
    {"", 0, kNotANumber},
    {"+", 0, kNotANumber},
    {"-", 0, kNotANumber},
    {"abc", 0, kNotANumber},
    {"one", 0, kNotANumber},
    {"640K", 0, kNotANumber},
    {"12abc", 0, kNotANumber},
    {"--5", 0, kNotANumber},
    {"- 5", 0, kNotANumber},
    {"\t5", 0, kNotANumber},
    {"5\t", 0, kNotANumber},
    {"5.", 0, kNotANumber},
    {"0.5", 0, kNotANumber},
    {"-0.4", 0, kNotANumber},
    {"2.5", 0, kNotANumber},
    {"1E3", 0, kNotANumber},
    {"2D2", 0, kNotANumber},
    {"&H10", 0, kNotANumber},
    {"&O17", 0, kNotANumber},
    {"&17", 0, kNotANumber},
    {"99999x", 0, kNotANumber},
};

TEST(ParseNumberText, ReadsWholeIntegersOnly) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
    const NumberValue number = ParseNumberText(c.text);
    EXPECT_EQ(number.error, c.error);
    EXPECT_EQ(number.value, c.value);
  }
}

TEST(ParseNumberText, HandlesLongDigitStrings) {
  const std::string zeros(400, '0');
  EXPECT_EQ(ParseNumberText(zeros + "1").value, 1);
  EXPECT_EQ(ParseNumberText("-" + zeros + "32768").value, -32768);
  EXPECT_EQ(ParseNumberText("1" + zeros).error, kOverflow);
  EXPECT_EQ(ParseNumberText(std::string(100000, '9')).error, kOverflow);
  EXPECT_EQ(ParseNumberText(std::string(100000, '9') + ".").error, kIllegalFunctionCall);
}

// Where a field ends shows in the field read after it: kAtEnd when nothing
// remains.
constexpr std::string_view kAtEnd = "<end>";

std::string NextField(SettingsFieldReader& reader) {
  if (reader.AtEnd()) {
    return std::string(kAtEnd);
  }
  std::string next;
  EXPECT_EQ(reader.ReadText(next), "");
  return next;
}

struct TextCase {
  std::string_view content;
  std::string_view value;
  std::string_view next;
};

constexpr TextCase kTextCases[] = {
    {"C:\\GUARD\r\nC:\\DOS", "C:\\GUARD", "C:\\DOS"},
    {"  C:\\GUARD   \r\nX", "C:\\GUARD", "X"},
    {"\t NAME\t \r\nX", "NAME\t", "X"},
    {"BAIT1.COM,999", "BAIT1.COM", "999"},
    {"A B ,X", "A B", "X"},
    // A line feed alone ends a line as a carriage return and line feed do.
    {"A\nB\r\nX", "A", "B"},
    {"\nX", "", "X"},
    {"A,\nX", "A", ""},
    {"A\n", "A", kAtEnd},
    {"A\rB", "A", "B"},
    {"A\r\n", "A", kAtEnd},
    {"LAST", "LAST", kAtEnd},
    {"A\x1A,B", "A", kAtEnd},
    {",X", "", "X"},
    {"\r\nX", "", "X"},
    {"A,\r\nX", "A", ""},
    {"\"C:\\MY,DIR\"\r\nX", "C:\\MY,DIR", "X"},
    {"  \"A B \"  ,X", "A B ", "X"},
    {"\"A\r\nB\"\r\nX", "A\r\nB", "X"},
    {"\"A\"B,C", "A", "B"},
    {"\"A\"  B,C", "A", "B"},
    {"\"A\"\nB,C", "A", "B"},
    {"\"\",X", "", "X"},
    {"\"open to the end", "open to the end", kAtEnd},
    {"\"A\"", "A", kAtEnd},
    {"A\"B\",X", "A\"B\"", "X"},
};

TEST(SettingsFieldReader, ReadsTextFields) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(testing::Message() << "content \"" << c.content << "\"");
    SettingsFieldReader reader(c.content);
    std::string value = "old";
    EXPECT_EQ(reader.ReadText(value), "");
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(NextField(reader), c.next);
  }
}

struct NumberFieldCase {
  std::string_view content;
  std::int16_t value;
  std::string_view next;
};

constexpr NumberFieldCase kNumberFieldCases[] = {
    {"999\r\nX", 999, "X"},
    {"  999   \r\nX", 999, "X"},
    {"999  ,X", 999, "X"},
    {"999,\r\nX", 999, ""},
    {"999 X", 999, "X"},
    {"12\n34,X", 12, "34"},
    {"12  \nX", 12, "X"},
    {"25\rX", 25, "X"},
    {"7", 7, kAtEnd},
    {"7  ", 7, kAtEnd},
    {"7\x1A"
     "8",
     7, kAtEnd},
};

constexpr std::int16_t kLargest = 32767;

TEST(SettingsFieldReader, ReadsNumberFields) {
  for (const NumberFieldCase& c : kNumberFieldCases) {
    SCOPED_TRACE(testing::Message() << "content \"" << c.content << "\"");
    SettingsFieldReader reader(c.content);
    std::int16_t value = -1;
    EXPECT_EQ(reader.ReadNumber(value, kLargest), "");
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(NextField(reader), c.next);
  }
}

enum class Kind { kText, kNumber };

struct ErrorCase {
  std::string_view content;
  Kind kind;
  std::string_view message;
};

constexpr ErrorCase kErrorCases[] = {
    {"", Kind::kText, kInputPastEndOfFile},
    {" \t ", Kind::kText, kInputPastEndOfFile},
    {"\x1A"
     "ABC",
     Kind::kText, kInputPastEndOfFile},
    {"", Kind::kNumber, kInputPastEndOfFile},
    {"   ", Kind::kNumber, kInputPastEndOfFile},
    {"\x1A"
     "5",
     Kind::kNumber, kInputPastEndOfFile},
    {"40000\r\n", Kind::kNumber, kOverflow},
    {"-40000,", Kind::kNumber, kOverflow},
    // A field that is not a whole number, wherever it ends.
    {"\r\nX", Kind::kNumber, kIllegalFunctionCall},
    {",X", Kind::kNumber, kIllegalFunctionCall},
    {"\n34\r\nX", Kind::kNumber, kIllegalFunctionCall},
    {"abc\r\nX", Kind::kNumber, kIllegalFunctionCall},
    {"640K,X", Kind::kNumber, kIllegalFunctionCall},
    {"999\tX,Y", Kind::kNumber, kIllegalFunctionCall},
    {"\t5\r\n", Kind::kNumber, kIllegalFunctionCall},
    {"2.5\rX", Kind::kNumber, kIllegalFunctionCall},
    {"-0.4\r\n", Kind::kNumber, kIllegalFunctionCall},
};

TEST(SettingsFieldReader, FailsWithTheReportsMessage) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(testing::Message() << "content \"" << c.content << "\"");
    SettingsFieldReader reader(c.content);
    std::string text;
    std::int16_t number = 0;
    const std::string_view message =
        c.kind == Kind::kText ? reader.ReadText(text) : reader.ReadNumber(number, kLargest);
    EXPECT_EQ(message, c.message);
  }
}

struct RangeCase {
  std::string_view content;
  std::int16_t highest;
  std::string_view message;
};

constexpr RangeCase kRangeCases[] = {
    {"0", 4, ""},
    {"4", 4, ""},
    {"5", 4, kIllegalFunctionCall},
    {"-1", 4, kIllegalFunctionCall},
    {"32767", kLargest, ""},
    {"-1", kLargest, kIllegalFunctionCall},
    {"-32768", kLargest, kIllegalFunctionCall},
};

TEST(SettingsFieldReader, RefusesNumbersOutsideTheirRange) {
  for (const RangeCase& c : kRangeCases) {
    SCOPED_TRACE(testing::Message() << "content \"" << c.content << "\" up to " << c.highest);
    SettingsFieldReader reader(c.content);
    std::int16_t value = -7;
    EXPECT_EQ(reader.ReadNumber(value, c.highest), c.message);
    if (c.message.empty()) {
      EXPECT_EQ(value, ParseNumberText(c.content).value);
    } else {
      EXPECT_EQ(value, -7) << "a refused number is not stored";
    }
  }
}

TEST(SettingsFieldReader, TextValuesStopAtTheByteStringLimit) {
  for (const bool quoted : {false, true}) {
    SCOPED_TRACE(quoted ? "quoted" : "plain");
    const std::string quote = quoted ? "\"" : "";
    std::string value;
    const std::string longest = quote + std::string(32767, 'A') + quote + ",X";
    SettingsFieldReader fits(longest);
    EXPECT_EQ(fits.ReadText(value), "");
    EXPECT_EQ(value.size(), 32767u);
    EXPECT_EQ(NextField(fits), "X");

    const std::string tooLong = quote + std::string(32768, 'A') + quote + ",X";
    SettingsFieldReader fails(tooLong);
    EXPECT_EQ(fails.ReadText(value), kOutOfStringSpace);
  }
}

}  // namespace
}  // namespace host
