#pragma once

// BWSETUP /A: appends lines to a batch file such as AUTOEXEC.BAT as a careful
// user would by hand: after a backup copy, on lines of their own, and in
// front of the end-of-file mark (Ctrl-Z) that some editors leave and that
// would hide them from the command processor.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace setup {

// The longest lines file /A takes; INSTALL's lines are about 1,200 bytes.
inline constexpr std::uint16_t kLongestLinesFile = 8192;

// The backup's name for batchPath: its name with the extension .BW0, .BW1
// ... .BW9, the first that no file has; none when all ten are taken.
std::optional<std::string> FreeBackupName(platform::Services& pc, std::string_view batchPath);

// The bytes to write at the end of the batch file's text so that what comes
// next starts a line: none after a line feed or in an empty file, LF after a
// lone CR, CR LF after any other byte.
std::string_view LineEndAfter(std::optional<char> lastByte);

enum class AppendOutcome {
  kAppended,     // the batch file was copied to backupName, then appended to
  kMade,         // there was no batch file: it now holds the lines alone
  kNoBackupName  // .BW0 to .BW9 are all taken: nothing was changed
};

struct AppendResult {
  AppendOutcome outcome = AppendOutcome::kNoBackupName;
  std::string backupName;
};

// Appends the text of linesPath (up to its first Ctrl-Z, its last line given
// its line end) to batchPath. The batch file's text ends at its first Ctrl-Z:
// the mark and what follows it are replaced, the backup keeps them. Ends the
// run through the error report, after a line that names the file, when a
// file cannot be read or written; a failure after the backup names it.
AppendResult AppendLines(platform::Services& pc, std::string_view linesPath,
                         std::string_view batchPath);

}  // namespace setup
