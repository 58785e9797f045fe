#include "platform/posix/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/posix/dos_error_codes.h"

namespace platform::posix {
namespace {

// As many links as the kernel follows in one name before it gives ELOOP.
constexpr int kMostLinks = 40;

// glibc has no wrapper for openat2.
int OpenAt2(int directory, const char* name, int flags, mode_t mode, std::uint64_t resolve) {
  struct open_how how {};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & O_CREAT) != 0 ? mode : 0;
  how.resolve = resolve;
  return static_cast<int>(syscall(SYS_openat2, directory, name, &how, sizeof how));
}

std::string JoinPath(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.back() != '/') {
    path += '/';
  }
  path += name;
  return path;
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// Puts the names of path on a stack whose top (its back) is the next name.
void PushNames(std::string_view path, std::vector<std::string>& pending) {
  std::vector<std::string> names;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    if (!name.empty() && name != ".") {
      names.emplace_back(name);
    }
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  pending.insert(pending.end(), names.rbegin(), names.rend());
}

std::optional<std::string> ReadLink(const std::string& path) {
  char target[PATH_MAX];
  const ssize_t length = readlink(path.c_str(), target, sizeof target);
  if (length < 0) {
    return std::nullopt;
  }
  if (static_cast<std::size_t>(length) == sizeof target) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  return std::string(target, static_cast<std::size_t>(length));
}

// Where an open descriptor lies, as /proc shows it; none without /proc.
std::optional<std::string> PathOfDescriptor(int descriptor) {
  const int saved = errno;
  std::optional<std::string> path = ReadLink("/proc/self/fd/" + std::to_string(descriptor));
  errno = saved;
  return path;
}

// Follows relative from folder name by name, as the kernel would: the host
// path it ends at, a missing last name kept, or none with errno.
std::optional<std::string> Walk(const std::string& folder, std::string_view relative,
                                bool followLast) {
  std::vector<std::string> pending;
  PushNames(relative, pending);
  std::string path = folder;
  int links = 0;
  while (!pending.empty()) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    if (name == "..") {
      path = ParentOf(path);
      continue;
    }
    std::string next = JoinPath(path, name);
    const bool last = pending.empty();
    struct stat status;
    if (lstat(next.c_str(), &status) != 0) {
      if (errno == ENOENT && last) {
        return next;
      }
      return std::nullopt;
    }
    if (S_ISLNK(status.st_mode) && (followLast || !last)) {
      if (++links > kMostLinks) {
        errno = ELOOP;
        return std::nullopt;
      }
      const std::optional<std::string> target = ReadLink(next);
      if (!target) {
        return std::nullopt;
      }
      if (target->starts_with('/')) {
        path = "/";
      }
      PushNames(*target, pending);
      continue;
    }
    if (!last && !S_ISDIR(status.st_mode)) {
      errno = ENOTDIR;
      return std::nullopt;
    }
    path = std::move(next);
  }
  return path;
}

// Opens the last name of hostPath in its folder without following a link
// there. The folder is held first and, where /proc shows where it lies,
// refused with errno refusal unless accepts says yes, so that a folder
// swapped for a link after the checks is caught before anything is created.
template <typename Accepts>
int OpenLastName(const std::string& hostPath, int flags, mode_t mode, int refusal,
                 Accepts accepts) {
  const std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos || slash + 1 == hostPath.size()) {
    return open(hostPath.c_str(), flags | O_CLOEXEC, mode);
  }
  const std::string parent = ParentOf(hostPath);
  const int folder = open(parent.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    return -1;
  }
  const std::optional<std::string> opened = PathOfDescriptor(folder);
  if (opened && !accepts(*opened)) {
    close(folder);
    errno = refusal;
    return -1;
  }
  const int descriptor =
      openat(folder, hostPath.c_str() + slash + 1, flags | O_NOFOLLOW | O_CLOEXEC, mode);
  const int saved = errno;
  close(folder);
  errno = saved;
  return descriptor;
}

}  // namespace

BeneathFolder::BeneathFolder(const std::string& folder, Resolution resolution) {
  descriptor_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ < 0) {
    return;
  }
  char resolved[PATH_MAX];
  if (realpath(folder.c_str(), resolved) == nullptr) {
    close(descriptor_);
    descriptor_ = -1;
    return;
  }
  realPath_ = resolved;
  if (resolution == Resolution::kKernel) {
    // No openat2 (ENOSYS), or a seccomp filter that refuses it (EPERM).
    const int probe = OpenAt2(descriptor_, ".", O_PATH, 0, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS);
    if (probe >= 0) {
      close(probe);
      resolution_ = Resolution::kKernel;
    }
  }
}

BeneathFolder::~BeneathFolder() {
  if (descriptor_ >= 0) {
    close(descriptor_);
  }
}

BeneathFolder::BeneathFolder(BeneathFolder&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      realPath_(std::move(other.realPath_)),
      resolution_(other.resolution_) {}

BeneathFolder& BeneathFolder::operator=(BeneathFolder&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) {
      close(descriptor_);
    }
    descriptor_ = std::exchange(other.descriptor_, -1);
    realPath_ = std::move(other.realPath_);
    resolution_ = other.resolution_;
  }
  return *this;
}

// A folder that is not open has nothing beneath it.
bool BeneathFolder::IsBeneath(std::string_view hostPath) const {
  return !realPath_.empty() &&
         (realPath_ == "/" || hostPath == realPath_ ||
          (hostPath.starts_with(realPath_) && hostPath[realPath_.size()] == '/'));
}

int BeneathFolder::Open(std::string_view relative, int flags, mode_t mode) const {
  if (descriptor_ < 0) {
    errno = ENOENT;
    return -1;
  }
  const std::string name = relative.empty() ? std::string(".") : std::string(relative);
  if (realPath_ == "/") {
    // Nothing lies outside the host root: its links are followed as the host does.
    return openat(descriptor_, name.c_str(), flags | O_CLOEXEC, mode);
  }
  if (resolution_ == Resolution::kKernel) {
    const int descriptor =
        OpenAt2(descriptor_, name.c_str(), flags, mode, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS);
    // The kernel refuses every absolute link and every step above the
    // folder, also those that end inside it again, and gives up on a ".."
    // while something is renamed (EAGAIN): the checks decide those.
    if (descriptor >= 0 || (errno != EXDEV && errno != EAGAIN)) {
      return descriptor;
    }
  }
  return OpenChecked(relative, flags, mode);
}

int BeneathFolder::OpenChecked(std::string_view relative, int flags, mode_t mode) const {
  const std::optional<std::string> hostPath = Walk(realPath_, relative, (flags & O_NOFOLLOW) == 0);
  if (!hostPath) {
    return -1;
  }
  if (!IsBeneath(*hostPath)) {
    errno = EXDEV;
    return -1;
  }
  if (*hostPath == realPath_) {
    return openat(descriptor_, ".", flags | O_CLOEXEC, mode);
  }
  return OpenLastName(*hostPath, flags, mode, EXDEV,
                      [this](std::string_view folder) { return IsBeneath(folder); });
}

std::optional<std::string> BeneathFolder::Resolve(std::string_view relative) const {
  if (descriptor_ < 0) {
    errno = ENOENT;
    return std::nullopt;
  }
  std::optional<std::string> hostPath = Walk(realPath_, relative, true);
  if (hostPath && !IsBeneath(*hostPath)) {
    errno = EXDEV;
    return std::nullopt;
  }
  return hostPath;
}

int OpenWithoutLinks(const std::string& hostPath, int flags, mode_t mode, Resolution resolution) {
  if (resolution == Resolution::kKernel) {
    const int descriptor = OpenAt2(AT_FDCWD, hostPath.c_str(), flags, mode,
                                   RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS);
    if (descriptor >= 0 || (errno != ENOSYS && errno != EPERM)) {
      return descriptor;
    }
  }
  if (!hostPath.starts_with('/')) {
    errno = ENOENT;
    return -1;
  }
  for (std::size_t slash = hostPath.find('/', 1); slash != std::string::npos;
       slash = hostPath.find('/', slash + 1)) {
    struct stat status;
    if (lstat(hostPath.substr(0, slash).c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
      errno = ELOOP;
      return -1;
    }
  }
  const std::string parent = ParentOf(hostPath);
  return OpenLastName(hostPath, flags, mode, ELOOP,
                      [&parent](std::string_view folder) { return folder == parent; });
}

DosError DosErrorOfBeneath(int errorNumber) {
  return errorNumber == EXDEV ? kAccessDenied : DosErrorFromErrno(errorNumber);
}

}  // namespace platform::posix
