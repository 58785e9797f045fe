#include "platform/posix/file_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/posix/beneath.h"
#include "platform/posix/dos_error_codes.h"
#include "platform/posix/file_search.h"

namespace platform::posix {
namespace {

constexpr std::uint8_t kSettableAttributes =
    kAttributeReadOnly | kAttributeHidden | kAttributeSystem | kAttributeArchive;
constexpr std::uint8_t kKeptByTheHost = kAttributeHidden | kAttributeSystem;

// An entry held as its directory, opened beneath the drive's folder, and its
// host name in it.
class HeldEntry {
 public:
  HeldEntry() = default;
  HeldEntry(int directory, std::string name) : directory_(directory), name_(std::move(name)) {}
  ~HeldEntry() {
    if (directory_ >= 0) {
      close(directory_);
    }
  }
  HeldEntry(HeldEntry&& other) noexcept
      : directory_(std::exchange(other.directory_, -1)), name_(std::move(other.name_)) {}
  HeldEntry& operator=(HeldEntry&&) = delete;

  int Directory() const { return directory_; }
  const char* Name() const { return name_.c_str(); }
  std::string_view NameView() const { return name_; }

 private:
  int directory_ = -1;
  std::string name_;
};

// The entry relative (host names below the drive's folder) names, its
// directory opened beneath that folder; the folder itself is no entry.
DosResult<HeldEntry> Hold(const BeneathFolder& folder, std::string_view relative) {
  if (relative.empty()) {
    return {{}, kAccessDenied};
  }
  const std::size_t slash = relative.rfind('/');
  const std::string_view parent =
      slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
  const std::string_view name =
      slash == std::string_view::npos ? relative : relative.substr(slash + 1);
  const int directory = folder.Open(parent, O_PATH | O_DIRECTORY);
  if (directory < 0) {
    return {{}, DosErrorOfBeneath(errno)};
  }
  return {HeldEntry(directory, std::string(name)), kNoError};
}

// The entry a DOS name leads to with every link followed beneath the drive's
// folder: the calls made on it then meet no link, and one swapped in after
// this refuses them.
DosResult<HeldEntry> HoldResolved(const DosPaths& paths, std::string_view dosPath) {
  DosResult<HostFile> file = paths.ResolveFile(dosPath);
  if (!file.ok()) {
    return {{}, file.error};
  }
  if (!file.value.exists) {
    return {{}, kFileNotFound};
  }
  const BeneathFolder& folder = paths.DriveFolder(file.value.drive);
  const std::string& root = folder.RealPath();
  const std::string& host = file.value.hostPath;
  const std::size_t skip = root == "/" ? 1 : root.size() + 1;
  if (host.size() <= skip || !host.starts_with(root) || host[skip - 1] != '/') {
    return {{}, kAccessDenied};
  }
  return Hold(folder, std::string_view(host).substr(skip));
}

DosError StatusOf(const HeldEntry& entry, struct stat& status) {
  if (fstatat(entry.Directory(), entry.Name(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return DosErrorFromErrno(errno);
  }
  return kNoError;
}

}  // namespace

DosResult<std::uint8_t> GetEntryAttributes(const DosPaths& paths, std::string_view dosPath) {
  DosResult<HostFile> file = paths.MapFile(dosPath);
  if (!file.ok()) {
    return {0, file.error};
  }
  if (!file.value.exists) {
    return {0, kFileNotFound};
  }
  const BeneathFolder& folder = paths.DriveFolder(file.value.drive);
  DosResult<HeldEntry> entry = Hold(folder, file.value.relativePath);
  if (!entry.ok()) {
    return {0, entry.error};
  }
  struct stat status;
  if (const DosError error = StatusOf(entry.value, status); error != kNoError) {
    return {0, error};
  }
  if (S_ISLNK(status.st_mode)) {
    const int target = folder.Open(file.value.relativePath, O_PATH);
    if (target < 0) {
      return {0, DosErrorOfBeneath(errno)};
    }
    const int result = fstat(target, &status);
    const int errorNumber = errno;
    close(target);
    if (result != 0) {
      return {0, DosErrorFromErrno(errorNumber)};
    }
  }
  return {DosAttributes(entry.value.NameView(), status), kNoError};
}

DosError SetEntryAttributes(const DosPaths& paths, std::string_view dosPath,
                            std::uint8_t attributes) {
  if ((attributes & ~kSettableAttributes) != 0) {
    return kAccessDenied;
  }
  DosResult<HeldEntry> entry = HoldResolved(paths, dosPath);
  if (!entry.ok()) {
    return entry.error;
  }
  struct stat status;
  if (const DosError error = StatusOf(entry.value, status); error != kNoError) {
    return error;
  }
  // A link here was swapped in after the name was resolved.
  if (!S_ISREG(status.st_mode)) {
    return kAccessDenied;
  }
  const std::uint8_t shown = DosAttributes(entry.value.NameView(), status);
  if ((shown & kKeptByTheHost) != (attributes & kKeptByTheHost)) {
    return kAccessDenied;
  }
  // Only a change of read-only changes the mode: a file the others may write
  // and its owner may not is left so.
  const bool readOnly = (attributes & kAttributeReadOnly) != 0;
  mode_t mode = status.st_mode & 07777;
  if (readOnly && (shown & kAttributeReadOnly) == 0) {
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  } else if (!readOnly && (shown & kAttributeReadOnly) != 0) {
    mode |= S_IWUSR;
  }
  if (fchmodat(entry.value.Directory(), entry.value.Name(), mode, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == EOPNOTSUPP ? kAccessDenied : DosErrorFromErrno(errno);
  }
  return kNoError;
}

DosError RenameEntry(const DosPaths& paths, std::string_view from, std::string_view to) {
  DosResult<HostFile> source = paths.MapFile(from);
  if (!source.ok()) {
    return source.error;
  }
  if (!source.value.exists) {
    return kFileNotFound;
  }
  DosResult<HostFile> target = paths.MapFile(to);
  if (!target.ok()) {
    return target.error;
  }
  if (target.value.drive != source.value.drive) {
    return kNotSameDevice;
  }
  if (target.value.exists) {
    return kAccessDenied;
  }
  const BeneathFolder& folder = paths.DriveFolder(source.value.drive);
  DosResult<HeldEntry> oldEntry = Hold(folder, source.value.relativePath);
  if (!oldEntry.ok()) {
    return oldEntry.error;
  }
  DosResult<HeldEntry> newEntry = Hold(folder, target.value.relativePath);
  if (!newEntry.ok()) {
    return newEntry.error;
  }
  // Only files are renamed, as the checker names nothing else: a folder, a
  // device node or a pipe is refused.
  struct stat status;
  if (const DosError error = StatusOf(oldEntry.value, status); error != kNoError) {
    return error;
  }
  if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
    return kAccessDenied;
  }
  // An entry made under the new name since the look above is not replaced.
  int result = renameat2(oldEntry.value.Directory(), oldEntry.value.Name(),
                         newEntry.value.Directory(), newEntry.value.Name(), RENAME_NOREPLACE);
  if (result != 0 && errno == EINVAL) {
    result = renameat(oldEntry.value.Directory(), oldEntry.value.Name(), newEntry.value.Directory(),
                      newEntry.value.Name());
  }
  if (result != 0) {
    return errno == EXDEV ? kNotSameDevice : DosErrorFromErrno(errno);
  }
  return kNoError;
}

}  // namespace platform::posix
