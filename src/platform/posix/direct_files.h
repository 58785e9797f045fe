#pragma once

// A file of a drive folder read only through raw system calls, so that a
// library preloaded into the process cannot change what is read: the way
// past the host's libraries that the bait tool compares DOS's reads with.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/pc_config.h"

namespace platform::posix {

// One file held open for reading.
class DirectFile {
 public:
  DirectFile() = default;
  ~DirectFile() { Close(); }
  DirectFile(const DirectFile&) = delete;
  DirectFile& operator=(const DirectFile&) = delete;

  // Opens name (an 8.3 name) in directory (a full DOS path, "C:\GUARD")
  // beneath the drive's folder, names matched ignoring case and no symbolic
  // link followed, and fills entry as a directory search shows the file.
  // kInvalidDrive for a drive the PC lacks, kDriveNotReady when its folder
  // cannot be opened, kPathNotFound for a directory that cannot be reached,
  // kFileNotFound when no regular file has the name.
  DosError Open(const PcConfig& config, std::string_view directory, std::string_view name,
                std::array<char, 32>& entry);
  DosResult<std::uint16_t> Read(char* buffer, std::uint16_t count);
  void Close();

 private:
  int descriptor_ = -1;
};

}  // namespace platform::posix
