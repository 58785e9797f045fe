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
      {.name = "a failed file",
       .failed = missingSettings,
       .pcIsTheMachine = false,
       .message = "File not found",
       .lines = {"baitward: C:\\GUARD\\FILELIST.INI: File not found"}},
      {.name = "no failed file",
       .failed = std::nullopt,
       .pcIsTheMachine = true,
       .message = "Illegal function call",
       .lines = {"baitward: Illegal function call"}},
      {.name = "settings missing on the machine itself",
       .failed = missingSettings,
       .pcIsTheMachine = true,
       .message = "File not found",
       .lines = {"baitward: C:\\GUARD\\FILELIST.INI: File not found", kHint}},
      {.name = "the settings name in another case",
       .failed = FailedFile{"C:\\home\\Filelist.Ini", platform::kFileNotFound, FileCall::kOpen},
       .pcIsTheMachine = true,
       .message = "File not found",
       .lines = {"baitward: C:\\home\\Filelist.Ini: File not found", kHint}},
      {.name = "another missing file on the machine itself",
       .failed = FailedFile{"C:\\GUARD\\CBOOT.CHK", platform::kFileNotFound, FileCall::kOpen},
       .pcIsTheMachine = true,
       .message = "File not found",
       .lines = {"baitward: C:\\GUARD\\CBOOT.CHK: File not found"}},
      {.name = "the settings file refused, not missing",
       .failed = FailedFile{"C:\\GUARD\\FILELIST.INI", platform::kAccessDenied, FileCall::kOpen},
       .pcIsTheMachine = true,
       .message = "Path/File access error",
       .lines = {"baitward: C:\\GUARD\\FILELIST.INI: Path/File access error"}},
      {.name = "a search for the settings name",
       .failed = FailedFile{"C:\\GUARD\\FILELIST.INI", platform::kFileNotFound, FileCall::kFind},
       .pcIsTheMachine = true,
       .message = "File not found",
       .lines = {"baitward: C:\\GUARD\\FILELIST.INI: File not found"}},
      {.name = "a folder of the settings name",
       .failed = FailedFile{"C:\\GUARD\\FILELIST.INI\\X", platform::kFileNotFound, FileCall::kOpen},
       .pcIsTheMachine = true,
       .message = "File not found",
       .lines = {"baitward: C:\\GUARD\\FILELIST.INI\\X: File not found"}},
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
