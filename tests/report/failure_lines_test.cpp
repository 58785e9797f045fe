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

// A name may hold any byte (PC.INI and the host's file names give them):
// none that a terminal acts on reaches it as it is.
TEST(EscapedForTerminal, WritesControlsAndStrayBytesAsHex) {
  struct Case {
    const char* name;
    std::string text;
    std::string escaped;
  };
  const Case kCases[] = {
      {"a DOS path as it is", "C:\\GUARD\\FILELIST.INI", "C:\\GUARD\\FILELIST.INI"},
      {"an escape sequence", "C:\\\x1B[2JX.COM", "C:\\\\x1B[2JX.COM"},
      {"a line end", "A\nB\rC", "A\\x0AB\\x0DC"},
      {"a tab, a bell and DEL", "\t\a\x7F", "\\x09\\x07\\x7F"},
      {"a C1 control in UTF-8",
       "A\xC2\x9B"
       "2J",
       "A\\xC2\\x9B2J"},
      {"a lone C1 byte",
       "A\x9B"
       "2J",
       "A\\x9B2J"},
      {"UTF-8 letters kept", "C:\\CAF\xC3\x89\\\xE2\x88\x9A", "C:\\CAF\xC3\x89\\\xE2\x88\x9A"},
      {"a cut sequence", "A\xE2\x88", "A\\xE2\\x88"},
      {"an overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
      {"a NUL", std::string("A\0B", 3), "A\\x00B"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::posix::EscapedForTerminal(c.text), c.escaped);
  }
}

TEST(FailureLines, WriteTheNameAndTheProgramEscaped) {
  const FailedFile failed{"C:\\DOS\\\x1B[31mCMD\n.COM", platform::kFileNotFound,
                          FileCall::kExecute};
  EXPECT_EQ(
      platform::posix::FailureLines("bait\x1B"
                                    "ward",
                                    "File not found", failed, false),
      std::vector<std::string>{"bait\\x1Bward: C:\\DOS\\\\x1B[31mCMD\\x0A.COM: File not found"});
}

TEST(TerminalSizeNotice, GivesColumnsBeforeRows) {
  EXPECT_EQ(platform::posix::TerminalSizeNotice("baitward", {20, 60}),
            "baitward: the terminal is 60x20; the screen needs 80x25");
}

}  // namespace
