#pragma once

// Directory searches (find-first / find-next) over host folders.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/dos_paths.h"

namespace platform::posix {

// Whether a name matches a DOS search pattern, ignoring ASCII case: * any
// run, ? one character, and a name without a dot matches "X.*" as "X" and "X.".
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

// The DOS attributes of a host entry: a leading "." is hidden, a file its
// owner cannot write is read-only, anything but a file or folder is system.
std::uint8_t DosAttributes(std::string_view name, const struct stat& status);

// Whether an entry with these attributes is found by a search attribute:
// hidden, system and directory entries only when asked for.
bool AttributesMatch(std::uint8_t entryAttributes, std::uint8_t searchAttributes);

// A host modification time as a directory entry's DOS date and time, taken
// in UTC so that no session's time zone moves it. Times before 1980 read as
// its first second, times after 2107 as its last two.
FileDateTime DosDateTimeOf(std::time_t seconds);

class FileSearch {
 public:
  explicit FileSearch(const DosPaths& paths) : paths_(paths) {}

  // Starts a search (AH=4Eh); kNoMoreFiles when nothing matches, kPathNotFound
  // when its directory is missing.
  DosResult<FoundFile> FindFirst(std::string_view pattern, std::uint8_t attributes);
  // The next match (AH=4Fh); kNoMoreFiles at the end.
  DosResult<FoundFile> FindNext();
  // Ends the search: FindNext answers kNoMoreFiles until the next FindFirst.
  void End() {
    matches_.clear();
    next_ = 0;
  }

 private:
  const DosPaths& paths_;
  std::vector<FoundFile> matches_;
  std::size_t next_ = 0;
};

}  // namespace platform::posix
