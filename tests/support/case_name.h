#pragma once

// Names each row of a parameterised test after the row's own name field, so
// that a failure names the case it came from:
//   INSTANTIATE_TEST_SUITE_P(Cases, Suite, testing::ValuesIn(kCases), testsupport::CaseName());

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

struct CaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace testsupport
