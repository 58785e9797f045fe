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
  bool overflow;
};

constexpr NumberCase kNumberCases[] = {
    {"", 0, false},
    {"0", 0, false},
    {"abc", 0, false},
    {"640K", 640, false},
    {"12abc", 12, false},
    {"+12", 12, false},
    {"-12", -12, false},
    {"--5", 0, false},
    {"- 5", 0, false},
    {"\t5", 0, false},
    {"00000000000000000000000012", 12, false},
    {"5.", 5, false},
    {".", 0, false},
    {"1.2.3", 1, false},
    // Halves go to the even neighbour, in both directions.
    {"2.5", 2, false},
    {"3.5", 4, false},
    {"0.5", 0, false},
    {".5", 0, false},
    {".51", 1, false},
    {"1.5", 2, false},
    {"-2.5", -2, false},
    {"-3.5", -4, false},
    {"-0.5", 0, false},
    {"2.4999", 2, false},
    {"2.5000000000000000001", 3, false},
    {"0.49999999999999999999", 0, false},
    // The ends of the 16-bit range.
    {"32767", 32767, false},
    {"32767.4999", 32767, false},
    {"32767.5", 0, true},
    {"32768", 0, true},
    {"40000", 0, true},
    {"-32768", -32768, false},
    {"-32768.5", -32768, false},
    {"-32768.6", 0, true},
    {"-32769", 0, true},
    {"99999.5", 0, true},
    {"100000000000000000000000000000", 0, true},
    // Exponents, E or D, either case.
    {"1E3", 1000, false},
    {"1e3", 1000, false},
    {"2D2", 200, false},
    {"2d+2", 200, false},
    {"1.5E1", 15, false},
    {"15E-1", 2, false},
    {"25E-1", 2, false},
    {"0001E2", 100, false},
    {"3.2767E4", 32767, false},
    {"3.2768E4", 0, true},
    {"1E", 1, false},
    {"1E+", 1, false},
    {"E5", 0, false},
    {"0E400", 0, false},
    {"1E400", 0, true},
    {"1E-400", 0, false},
    {"1E99999999999999999999999", 0, true},
    // Exponents that a 64-bit count without a bound would wrap to a negative
    // number and to 0.
    {"1E9223372036854775808", 0, true},
    {"1E18446744073709551616", 0, true},
    {"1E-99999999999999999999999", 0, false},
    {"-1E400", 0, true},
    // Hexadecimal and octal.
    {"&H10", 16, false},
    {"&hff", 255, false},
    {"&H7FFF", 32767, false},
    {"&H8000", 0, true},
    {"&H0000000000000000001F", 31, false},
    {"&H", 0, false},
    {"&HG", 0, false},
    {"&O17", 15, false},
    {"&o17", 15, false},
    {"&17", 15, false},
    {"&178", 15, false},
    {"&8", 0, false},
    {"&77777", 32767, false},
    {"&100000", 0, true},
    {"-&H10", 0, false},
};

TEST(ParseNumberText, ReadsTheNumberAtTheFrontRoundedHalfToEven) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
    const NumberValue number = ParseNumberText(c.text);
    EXPECT_EQ(number.overflow, c.overflow);
    if (!c.overflow) {
      EXPECT_EQ(number.value, c.value);
    }
  }
}

TEST(ParseNumberText, HandlesLongDigitStringsAgainstHugeExponents) {
  // A tiny value lifted back by a huge exponent, and the other way round.
  const std::string zeros(400, '0');
  EXPECT_EQ(ParseNumberText("0." + zeros + "1E401").value, 1);
  EXPECT_EQ(ParseNumberText("0." + zeros + "25E401").value, 2);
  EXPECT_TRUE(ParseNumberText("0." + zeros + "1E406").overflow);
  EXPECT_EQ(ParseNumberText("1" + zeros + "E-400").value, 1);
  EXPECT_EQ(ParseNumberText("35" + zeros + "E-401").value, 4);
  EXPECT_TRUE(ParseNumberText("1" + zeros).overflow);
  const NumberValue longFraction = ParseNumberText("7." + std::string(100000, '9'));
  EXPECT_FALSE(longFraction.overflow);
  EXPECT_EQ(longFraction.value, 8);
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
    {"\t\n NAME\t \r\nX", "NAME\t", "X"},
    {"BAIT1.COM,999", "BAIT1.COM", "999"},
    {"A B ,X", "A B", "X"},
    {"A\nB\r\nX", "AB", "X"},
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
    {"999\tX,Y", 999, "Y"},
    {"640K,X", 640, "X"},
    {"12\n34,X", 12, "X"},
    {"12\n34 X", 12, "X"},
    {"\n34\r\nX", 0, "X"},
    {"2.5\rX", 2, "X"},
    {"7", 7, kAtEnd},
    {"7  ", 7, kAtEnd},
    {"7\x1A"
     "8",
     7, kAtEnd},
    {"\r\nX", 0, "X"},
    {",X", 0, "X"},
    {"abc\r\nX", 0, "X"},
};

TEST(SettingsFieldReader, ReadsNumberFields) {
  for (const NumberFieldCase& c : kNumberFieldCases) {
    SCOPED_TRACE(testing::Message() << "content \"" << c.content << "\"");
    SettingsFieldReader reader(c.content);
    std::int16_t value = -1;
    EXPECT_EQ(reader.ReadNumber(value), "");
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
    {" \t\n ", Kind::kText, kInputPastEndOfFile},
    {"\x1A"
     "ABC",
     Kind::kText, kInputPastEndOfFile},
    {"", Kind::kNumber, kInputPastEndOfFile},
    {"   ", Kind::kNumber, kInputPastEndOfFile},
    {"\x1A"
     "5",
     Kind::kNumber, kInputPastEndOfFile},
    {"40000\r\n", Kind::kNumber, kOverflow},
    {"-1E5,", Kind::kNumber, kOverflow},
};

TEST(SettingsFieldReader, FailsWithTheReportsMessage) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(testing::Message() << "content \"" << c.content << "\"");
    SettingsFieldReader reader(c.content);
    std::string text;
    std::int16_t number = 0;
    const std::string_view message =
        c.kind == Kind::kText ? reader.ReadText(text) : reader.ReadNumber(number);
    EXPECT_EQ(message, c.message);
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
