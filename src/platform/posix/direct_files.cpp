#include "platform/posix/direct_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/file_search.h"
#include "platform/posix/raw_calls.h"

namespace platform::posix {
namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Upper(x) == Upper(y); });
}

// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(long result) : value_(result < 0 ? -1 : static_cast<int>(result)) {}
  ~Descriptor() {
    if (value_ >= 0) {
      static_cast<void>(raw::Close(value_));
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(value_, other.value_);
    return *this;
  }
  int Get() const { return value_; }
  int Release() { return std::exchange(value_, -1); }

 private:
  int value_;
};

// The entry of an open directory named name ignoring ASCII case, the exact
// name winning; "." and ".." are never taken.
std::optional<std::string> FindName(int directory, std::string_view name) {
  std::optional<std::string> found;
  std::vector<char> listing(32768);
  for (;;) {
    const long got = raw::ListDirectory(directory, listing.data(), listing.size());
    if (got <= 0) {
      return found;
    }
    // Each record: inode (8), offset (8), length (2), type (1), name ended by 0.
    for (long at = 0; at < got;) {
      std::uint16_t length;
      std::copy_n(listing.data() + at + 16, sizeof length, reinterpret_cast<char*>(&length));
      const std::string_view entry(listing.data() + at + 19);
      at += length;
      if (entry == "." || entry == ".." || !SameIgnoringCase(entry, name)) {
        continue;
      }
      if (entry == name) {
        return std::string(entry);
      }
      if (!found) {
        found = std::string(entry);
      }
    }
  }
}

// Opens relative (host names joined by "/") beneath folder: by the kernel's
// own rule where it has openat2, else one name at a time, none a link.
long OpenBeneath(int folder, const std::string& relative, int flags) {
  const long opened = raw::OpenBeneathNoLinks(folder, relative.c_str(), flags);
  if (opened != -ENOSYS && opened != -EPERM) {
    return opened;
  }
  Descriptor at(raw::OpenAt(folder, ".", O_RDONLY | O_DIRECTORY));
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = relative.find('/', start);
    const std::string name = relative.substr(start, end - start);
    if (end == std::string::npos) {
      return raw::OpenAt(at.Get(), name.c_str(), flags | O_NOFOLLOW);
    }
    Descriptor next(raw::OpenAt(at.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
    if (next.Get() < 0) {
      return -ENOENT;
    }
    at = std::move(next);
    start = end + 1;
  }
}

// The names of a full DOS path from its drive's root, "." and ".." applied;
// none without a drive letter and root.
std::optional<std::vector<std::string>> NamesOf(std::string_view path) {
  const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() < 3 || path[1] != ':' || !isSeparator(path[2])) {
    return std::nullopt;
  }
  std::vector<std::string> names;
  std::size_t start = 3;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !isSeparator(path[end])) {
      ++end;
    }
    const std::string_view name = path.substr(start, end - start);
    if (name == "..") {
      if (!names.empty()) {
        names.pop_back();
      }
    } else if (!name.empty() && name != ".") {
      names.emplace_back(name);
    }
    start = end + 1;
  }
  return names;
}

// A name's 8.3 entry field, upper case and filled with spaces.
std::optional<std::array<char, 11>> EntryNameOf(std::string_view name) {
  std::array<char, 11> field;
  field.fill(' ');
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3 ||
      extension.find('.') != std::string_view::npos) {
    return std::nullopt;
  }
  std::transform(base.begin(), base.end(), field.begin(), Upper);
  std::transform(extension.begin(), extension.end(), field.begin() + 8, Upper);
  return field;
}

void PutWord(std::array<char, 32>& entry, std::size_t at, std::uint32_t value) {
  entry[at] = static_cast<char>(value & 0xFF);
  entry[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

}  // namespace

DosError DirectFile::Open(const PcConfig& config, std::string_view directory, std::string_view name,
                          std::array<char, 32>& entry) {
  Close();
  const std::optional<std::vector<std::string>> names = NamesOf(directory);
  const char letter = directory.empty() ? '\0' : Upper(directory[0]);
  if (!names || letter < 'A' || letter > 'Z') {
    return kPathNotFound;
  }
  const std::optional<std::string>& folder = config.driveFolders[letter - 'A'];
  if (!folder) {
    return kInvalidDrive;
  }
  Descriptor drive(raw::OpenAt(AT_FDCWD, folder->c_str(), O_RDONLY | O_DIRECTORY));
  if (drive.Get() < 0) {
    return kDriveNotReady;
  }
  // Each directory listed through its own descriptor, opened afresh beneath
  // the drive's folder.
  std::string relative;
  Descriptor listed(raw::OpenAt(drive.Get(), ".", O_RDONLY | O_DIRECTORY));
  for (const std::string& dosName : *names) {
    const std::optional<std::string> hostName = FindName(listed.Get(), dosName);
    if (!hostName) {
      return kPathNotFound;
    }
    relative += *hostName;
    Descriptor next(OpenBeneath(drive.Get(), relative, O_RDONLY | O_DIRECTORY));
    if (next.Get() < 0) {
      return kPathNotFound;
    }
    listed = std::move(next);
    relative += '/';
  }
  const std::optional<std::array<char, 11>> field = EntryNameOf(name);
  const std::optional<std::string> hostName = field ? FindName(listed.Get(), name) : std::nullopt;
  if (!hostName) {
    return kFileNotFound;
  }
  // Not blocking, so that a FIFO under the name cannot hold the open.
  Descriptor file(OpenBeneath(drive.Get(), relative + *hostName, O_RDONLY | O_NONBLOCK));
  struct stat status {};
  if (file.Get() < 0 || raw::FileStatus(file.Get(), status) != 0 || !S_ISREG(status.st_mode)) {
    return kFileNotFound;
  }
  entry.fill('\0');
  std::copy(field->begin(), field->end(), entry.begin());
  entry[11] = static_cast<char>(DosAttributes(*hostName, status));
  const FileDateTime stamp = DosDateTimeOf(status.st_mtime);
  PutWord(entry, 22, stamp.time);
  PutWord(entry, 24, stamp.date);
  const std::uint32_t size =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(status.st_size, 0xFFFFFFFFu));
  PutWord(entry, 28, size & 0xFFFF);
  PutWord(entry, 30, size >> 16);
  descriptor_ = file.Release();
  return kNoError;
}

DosResult<std::uint16_t> DirectFile::Read(char* buffer, std::uint16_t count) {
  if (descriptor_ < 0) {
    return {0, kInvalidHandle};
  }
  long got;
  do {
    got = raw::Read(descriptor_, buffer, count);
  } while (got == -EINTR);
  if (got < 0) {
    return {0, kReadFault};
  }
  return {static_cast<std::uint16_t>(got), kNoError};
}

void DirectFile::Close() {
  if (descriptor_ >= 0) {
    static_cast<void>(raw::Close(descriptor_));
    descriptor_ = -1;
  }
}

}  // namespace platform::posix
