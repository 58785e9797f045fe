#pragma once

// Host names opened beneath a folder: a name below a drive's folder is
// reached only when it, with every symbolic link on its way, ends inside that
// folder, so that a link in the PC cannot hand out a file of the host.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform::posix {

// How names are resolved: by the kernel (openat2 with RESOLVE_BENEATH) where
// the host has it, or by checks made here one name at a time.
enum class Resolution { kKernel, kChecked };

// A folder held open, under which host names are resolved and opened.
class BeneathFolder {
 public:
  BeneathFolder() = default;
  // Opens folder once, following the links of its own path. kKernel falls
  // back to kChecked when the host has no openat2 or forbids it.
  explicit BeneathFolder(const std::string& folder, Resolution resolution = Resolution::kKernel);
  ~BeneathFolder();
  BeneathFolder(BeneathFolder&& other) noexcept;
  BeneathFolder& operator=(BeneathFolder&& other) noexcept;

  // False when the folder could not be opened; every Open then fails with ENOENT.
  bool IsOpen() const { return descriptor_ >= 0; }
  // The resolution in use.
  Resolution InUse() const { return resolution_; }
  // The folder's path with every link resolved.
  const std::string& RealPath() const { return realPath_; }

  // Opens relative (host names below the folder joined by "/"; empty for the
  // folder itself) as openat(2) does with flags and mode, close-on-exec.
  // Returns the descriptor, or -1 with errno: EXDEV when the name, or a link
  // on its way, leads outside the folder.
  int Open(std::string_view relative, int flags, mode_t mode = 0) const;
  // The host path relative leads to, every link followed; its last name may
  // be missing. None with errno, EXDEV when that path lies outside the folder.
  std::optional<std::string> Resolve(std::string_view relative) const;

 private:
  int OpenChecked(std::string_view relative, int flags, mode_t mode) const;
  bool IsBeneath(std::string_view hostPath) const;

  int descriptor_ = -1;
  std::string realPath_;
  Resolution resolution_ = Resolution::kChecked;
};

// Opens an absolute host path in which no name is a symbolic link (a path as
// BeneathFolder::Resolve gives it), close-on-exec; -1 with errno, ELOOP when
// a name of it is a link.
int OpenWithoutLinks(const std::string& hostPath, int flags, mode_t mode = 0,
                     Resolution resolution = Resolution::kKernel);

// The DOS error of a failed open beneath a folder: a name that leads outside
// is refused as a forbidden file is, with access denied.
DosError DosErrorOfBeneath(int errorNumber);

}  // namespace platform::posix
