#include "setup/setup_arguments.h"

#include <gtest/gtest.h>

#include <string_view>

namespace setup {
namespace {

struct ArgumentCase {
  std::string_view tail;
  Request request;
  std::string_view homeDir;
  bool overwrite;
};

constexpr ArgumentCase kCases[] = {
    {" C:\\GUARD", Request::kWrite, "C:\\GUARD", false},
    {" C:\\GUARD /Y", Request::kWrite, "C:\\GUARD", true},
    {"  /y   d:\\tools\\guard  ", Request::kWrite, "d:\\tools\\guard", true},
    {" C:\\GUARD\\", Request::kWrite, "C:\\GUARD", false},
    {" /?", Request::kUsage, "", false},
    {" C:\\GUARD /?", Request::kUsage, "", false},
    {"", Request::kWrongUsage, "", false},
    {" /Y", Request::kWrongUsage, "", false},
    {" GUARD", Request::kWrongUsage, "", false},
    {" \\GUARD", Request::kWrongUsage, "", false},
    {" C:GUARD", Request::kWrongUsage, "", false},
    {" C:\\", Request::kWrongUsage, "", false},
    {" C:\\GUARD\\\\", Request::kWrongUsage, "", false},
    {" C:\\GUARD D:\\GUARD", Request::kWrongUsage, "", false},
    {" C:\\GUARD /YES", Request::kWrongUsage, "", false},
    {" C:\\GUARD /_", Request::kWrongUsage, "", false},
};

TEST(ParseSetupArguments, TakesOneFullHomeDirectoryAndSlashY) {
  for (const ArgumentCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "tail \"" << c.tail << "\"");
    const SetupArguments arguments = ParseSetupArguments(c.tail);
    EXPECT_EQ(arguments.request, c.request);
    if (c.request == Request::kWrite) {
      EXPECT_EQ(arguments.homeDir, c.homeDir);
      EXPECT_EQ(arguments.overwrite, c.overwrite);
    }
  }
}

}  // namespace
}  // namespace setup
