#include <gtest/gtest.h>

#include <string>

#include "driver/run_driver.h"

namespace {

TEST(SwitchText, DropsLeadingBlanksAndUpperCasesLettersOnly) {
  struct Case {
    const char* tail;
    const char* switchText;
  };
  constexpr Case kCases[] = {
      {"/noexp", "/NOEXP"},
      {"  /CREATE", "/CREATE"},
      {"/CREATE ", "/CREATE "},
      {"/CREATE /NOEXP", "/CREATE /NOEXP"},
      {" /Create /noExp ", "/CREATE /NOEXP "},
      {"", ""},
      {"   ", ""},
      {"/h", "/H"},
      {"/?", "/?"},
      {"\t/h", "\t/H"},
      {"/\xE4z\x84", "/\xE4Z\x84"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "tail [" << c.tail << "]");
    EXPECT_EQ(driver::SwitchText(c.tail), c.switchText);
  }
}

}  // namespace
