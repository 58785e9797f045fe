#include "platform/posix/error_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::posix::FailedFile;
using platform::posix::FileCall;

constexpr const char* kHint =
    "baitward: without DOSPC the PC is this machine itself (C: is /); to name another, set "
    "DOSPC to a PC folder holding PC.INI (see baitward(1))";

TEST(FailureLines, NameTheFailedFileAndHintAtAMissingDosPc) {
  struct Case {
    const char* name;
    std::optional<FailedFile> failed;
    bool pcIsTheMachine;
    const char* message;
    std::vector<std::string> lines;
  };
  const FailedFile missingSettings{"C:\\GUARD\\FILELIST.INI", platform::kFileNotFound,
                                   FileCall::kOpen};
  const Case kCases[] = {
      {"a failed file",
       missingSettings,
       false,
       "File not found",
       {"baitward: C:\\GUARD\\FILELIST.INI: File not found"}},
      {"no failed file",
       std::nullopt,
       true,
       "Illegal function call",
       {"baitward: Illegal function call"}},
      {"settings missing on the machine itself",
       missingSettings,
       true,
       "File not found",
       {"baitward: C:\\GUARD\\FILELIST.INI: File not found", kHint}},
      {"the settings name in another case",
       FailedFile{"C:\\home\\Filelist.Ini", platform::kFileNotFound, FileCall::kOpen},
       true,
       "File not found",
       {"baitward: C:\\home\\Filelist.Ini: File not found", kHint}},
      {"another missing file on the machine itself",
       FailedFile{"C:\\GUARD\\CBOOT.CHK", platform::kFileNotFound, FileCall::kOpen},
       true,
       "File not found",
       {"baitward: C:\\GUARD\\CBOOT.CHK: File not found"}},
      {"the settings file refused, not missing",
       FailedFile{"C:\\GUARD\\FILELIST.INI", platform::kAccessDenied, FileCall::kOpen},
       true,
       "Path/File access error",
       {"baitward: C:\\GUARD\\FILELIST.INI: Path/File access error"}},
      {"a search for the settings name",
       FailedFile{"C:\\GUARD\\FILELIST.INI", platform::kFileNotFound, FileCall::kFind},
       true,
       "File not found",
       {"baitward: C:\\GUARD\\FILELIST.INI: File not found"}},
      {"a folder of the settings name",
       FailedFile{"C:\\GUARD\\FILELIST.INI\\X", platform::kFileNotFound, FileCall::kOpen},
       true,
       "File not found",
       {"baitward: C:\\GUARD\\FILELIST.INI\\X: File not found"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::posix::FailureLines("baitward", c.message, c.failed, c.pcIsTheMachine),
              c.lines);
  }
}

TEST(TerminalSizeNotice, GivesColumnsBeforeRows) {
  EXPECT_EQ(platform::posix::TerminalSizeNotice("baitward", {20, 60}),
            "baitward: the terminal is 60x20; the screen needs 80x25");
}

}  // namespace
