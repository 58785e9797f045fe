#pragma once

// DOS paths on the host: each drive is a host folder, names are matched
// case-insensitively against what exists and new names are made upper case.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/beneath.h"
#include "platform/posix/pc_config.h"

namespace platform::posix {

// A DOS path taken apart: its drive (0 = A:) and the names from the drive's
// root, "." and ".." applied.
struct DosLocation {
  std::uint8_t drive = 0;
  std::vector<std::string> names;
};

// The host path a DOS file name maps to; exists is false for a missing last
// name, whose host path then holds the name in upper case.
struct HostFile {
  std::string hostPath;
  bool exists = false;
  std::uint8_t drive = 0;
  // The host names below the drive's folder, joined by "/"; empty for the
  // folder itself.
  std::string relativePath;
};

// A search pattern: the directory it searches and the name pattern.
struct DosPattern {
  DosLocation directory;
  std::string pattern;
};

// Every name is opened beneath its drive's folder: neither ".." nor a
// symbolic link leads out of it.
class DosPaths {
 public:
  explicit DosPaths(const PcConfig& config, Resolution resolution = Resolution::kKernel);

  // Makes drive current with the directory given by its host names.
  void Start(std::uint8_t drive, std::vector<std::string> directory);

  std::uint8_t CurrentDrive() const { return currentDrive_; }
  bool DriveExists(std::uint8_t drive) const;

  // Takes a DOS path apart; kInvalidDrive for a drive the PC lacks.
  DosResult<DosLocation> Locate(std::string_view dosPath) const;
  // Takes a search pattern apart; a path ending in a separator searches "*.*".
  DosResult<DosPattern> LocatePattern(std::string_view dosPath) const;

  // The host folder of an existing directory, kPathNotFound when a name is
  // missing or not a directory, kAccessDenied when a link on its way leads
  // out of the drive's folder. hostNames, when given, receives the names found.
  DosResult<std::string> HostDirectory(std::uint8_t drive, std::span<const std::string> names,
                                       std::vector<std::string>* hostNames = nullptr) const;
  // The host path of a DOS file name: kPathNotFound when a directory of it
  // is missing.
  DosResult<HostFile> MapFile(std::string_view dosPath) const;
  // MapFile with hostPath where the name leads, every link followed (its last
  // name may be missing); kAccessDenied when that lies outside the drive's folder.
  DosResult<HostFile> ResolveFile(std::string_view dosPath) const;
  // The folder of a drive the PC has, under which its names are opened.
  const BeneathFolder& DriveFolder(std::uint8_t drive) const { return beneath_[drive]; }

  // Sets the current directory of the drive the path names (AH=3Bh).
  DosError ChangeDirectory(std::string_view dosPath);
  // The host folder of the current directory of the current drive.
  std::string CurrentHostDirectory() const;
  // That folder opened beneath its drive's folder (O_PATH, close-on-exec);
  // -1 with errno, EXDEV when a link has taken it out of the drive's folder.
  int OpenCurrentDirectory() const;
  // The current directory of the current drive as a DOS path, "C:\GUARD".
  std::string CurrentDosDirectory() const;

  // The drive and directory a host directory lies in, the innermost drive
  // folder winning; none when it lies in no drive folder.
  static std::optional<DosLocation> LocateHostDirectory(const PcConfig& config,
                                                        std::string_view hostDirectory);

 private:
  std::array<std::optional<std::string>, kDriveCount> folders_;
  std::array<BeneathFolder, kDriveCount> beneath_;
  std::array<std::vector<std::string>, kDriveCount> currentDirectories_;
  std::uint8_t currentDrive_ = 2;
};

// The entry of hostFolder whose name equals name ignoring ASCII case; the
// exact name wins over others. None with errno 0 when no entry matches, or
// with the errno of the listing that could not be read.
std::optional<std::string> FindEntryIgnoringCase(const std::string& hostFolder,
                                                 std::string_view name);

// name with a to z made upper case.
std::string UpperCaseName(std::string_view name);

// folder + "/" + name without doubling the separator.
std::string JoinHostPath(std::string_view folder, std::string_view name);

}  // namespace platform::posix
