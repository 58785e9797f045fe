#include "platform/posix/file_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/posix/dos_error_codes.h"

namespace platform::posix {
namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool GlobMatches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starP = std::string_view::npos;
  std::size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

}  // namespace

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  if (GlobMatches(pattern, name)) {
    return true;
  }
  // DOS keeps an empty extension, so "*.*" and "NAME.*" take names without a
  // dot, and "*." takes exactly those.
  if (name.find('.') == std::string_view::npos && !pattern.empty()) {
    if (pattern.ends_with(".*")) {
      return GlobMatches(pattern.substr(0, pattern.size() - 2), name);
    }
    if (pattern.back() == '.') {
      return GlobMatches(pattern.substr(0, pattern.size() - 1), name);
    }
  }
  return false;
}

std::uint8_t DosAttributes(std::string_view name, const struct stat& status) {
  std::uint8_t attributes = 0;
  if (S_ISDIR(status.st_mode)) {
    attributes |= kAttributeDirectory;
  } else if (S_ISREG(status.st_mode)) {
    attributes |= kAttributeArchive;
  } else {
    attributes |= kAttributeSystem;
  }
  if (!name.empty() && name.front() == '.') {
    attributes |= kAttributeHidden;
  }
  if ((status.st_mode & S_IWUSR) == 0) {
    attributes |= kAttributeReadOnly;
  }
  return attributes;
}

FileDateTime DosDateTimeOf(std::time_t seconds) {
  FileDateTime words;
  struct tm parts {};
  if (gmtime_r(&seconds, &parts) == nullptr || parts.tm_year < 80) {
    words.date = (0 << 9) | (1 << 5) | 1;
    return words;
  }
  if (parts.tm_year > 207) {
    words.date = (127 << 9) | (12 << 5) | 31;
    words.time = (23 << 11) | (59 << 5) | 29;
    return words;
  }
  // A leap second shows as second 59.
  const int second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
  words.date = static_cast<std::uint16_t>(((parts.tm_year - 80) << 9) | ((parts.tm_mon + 1) << 5) |
                                          parts.tm_mday);
  words.time =
      static_cast<std::uint16_t>((parts.tm_hour << 11) | (parts.tm_min << 5) | (second / 2));
  return words;
}

bool AttributesMatch(std::uint8_t entryAttributes, std::uint8_t searchAttributes) {
  constexpr std::uint8_t kSpecial = kAttributeHidden | kAttributeSystem | kAttributeDirectory;
  return (entryAttributes & kSpecial & ~searchAttributes) == 0;
}

DosResult<FoundFile> FileSearch::FindFirst(std::string_view pattern, std::uint8_t attributes) {
  matches_.clear();
  next_ = 0;
  DosResult<DosPattern> located = paths_.LocatePattern(pattern);
  if (!located.ok()) {
    return {{}, located.error};
  }
  const std::uint8_t drive = located.value.directory.drive;
  std::vector<std::string> hostNames;
  DosResult<std::string> folder =
      paths_.HostDirectory(drive, located.value.directory.names, &hostNames);
  if (!folder.ok()) {
    return {{}, folder.error};
  }
  std::string relative;
  for (const std::string& hostName : hostNames) {
    relative += hostName + "/";
  }
  const BeneathFolder& driveFolder = paths_.DriveFolder(drive);
  const int listed = driveFolder.Open(relative, O_RDONLY | O_DIRECTORY);
  DIR* directory = listed < 0 ? nullptr : fdopendir(listed);
  if (directory == nullptr) {
    const int errorNumber = errno;
    if (listed >= 0) {
      close(listed);
    }
    return {{}, OutOfHandles(errorNumber) ? kTooManyOpenFiles : kPathNotFound};
  }
  while (dirent* entry = readdir(directory)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == ".." || !MatchesDosPattern(located.value.pattern, name)) {
      continue;
    }
    // A link is shown as what it leads to when that lies beneath the drive's
    // folder; one that leads outside, or to nothing, is no entry at all, so
    // that nothing of the host outside the PC shows through it.
    struct stat status;
    if (fstatat(dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    if (S_ISLNK(status.st_mode)) {
      const int target = driveFolder.Open(relative + entry->d_name, O_PATH);
      const bool found = target >= 0 && fstat(target, &status) == 0;
      if (target >= 0) {
        close(target);
      }
      if (!found) {
        continue;
      }
    }
    std::uint8_t entryAttributes = DosAttributes(name, status);
    if (!AttributesMatch(entryAttributes, attributes)) {
      continue;
    }
    FoundFile found;
    found.name = std::string(name);
    found.attributes = entryAttributes;
    const FileDateTime stamp = DosDateTimeOf(status.st_mtime);
    found.date = stamp.date;
    found.time = stamp.time;
    found.size = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(S_ISREG(status.st_mode) ? status.st_size : 0, 0xFFFFFFFFu));
    matches_.push_back(std::move(found));
  }
  closedir(directory);
  // DOS answers a search that finds nothing with "no more files".
  if (matches_.empty()) {
    return {{}, kNoMoreFiles};
  }
  std::sort(matches_.begin(), matches_.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return FindNext();
}

DosResult<FoundFile> FileSearch::FindNext() {
  if (next_ >= matches_.size()) {
    return {{}, kNoMoreFiles};
  }
  return {matches_[next_++], kNoError};
}

}  // namespace platform::posix
