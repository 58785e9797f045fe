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
  std::string_view linesFile = {};
  std::string_view batchFile = {};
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
    // /A: a lines file and a batch file, relative or full, in that order.
    {" /A C:\\GUARD\\AUTOEXEC.BW C:\\AUTOEXEC.BAT", Request::kAppend, "", false,
     "C:\\GUARD\\AUTOEXEC.BW", "C:\\AUTOEXEC.BAT"},
    {" AUTOEXEC.BW /a C:\\AUTOEXEC.BAT", Request::kAppend, "", false, "AUTOEXEC.BW",
     "C:\\AUTOEXEC.BAT"},
    {" /A AUTOEXEC.BW", Request::kWrongUsage, "", false},
    {" /A", Request::kWrongUsage, "", false},
    {" /A A.BW B.BAT C.BAT", Request::kWrongUsage, "", false},
    {" /A A.BW B.BAT /Y", Request::kWrongUsage, "", false},
    {" /A A.BW B.BAT /?", Request::kUsage, "", false},
};

TEST(ParseSetupArguments, TakesOneFullHomeDirectoryAndSlashYOrSlashAAndTwoFiles) {
  for (const ArgumentCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "tail \"" << c.tail << "\"");
    const SetupArguments arguments = ParseSetupArguments(c.tail);
    EXPECT_EQ(arguments.request, c.request);
    if (c.request == Request::kWrite) {
      EXPECT_EQ(arguments.homeDir, c.homeDir);
      EXPECT_EQ(arguments.overwrite, c.overwrite);
    }
    if (c.request == Request::kAppend) {
      EXPECT_EQ(arguments.linesFile, c.linesFile);
      EXPECT_EQ(arguments.batchFile, c.batchFile);
    }
  }
}

}  // namespace
}  // namespace setup
