#pragma once

// The sector reads of the tools that capture sectors or survey the disks
// (DEBUG, GETPART, BWSETUP). They stand apart from the services every program
// gets: the start-up hands them to those tools only, so that the checker
// cannot read a sector.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace platform {

class SectorReads {
 public:
  // Reads count 512-byte logical sectors of a drive (0 = A:) from sector
  // first into buffer (interrupt 25h; interrupt 21h AX=7305h for a FAT32
  // drive, which interrupt 25h refuses).
  [[nodiscard]] virtual DosError ReadLogicalSectors(std::uint8_t drive, std::uint32_t first,
                                                    std::uint16_t count, char* buffer) = 0;
  // Reads count sectors of a BIOS disk (80h = first hard disk) from absolute
  // sector first, 0 being the master boot record (interrupt 13h: AH=42h where
  // the BIOS has the extensions, else AH=02h up to cylinder 1023).
  // kInvalidDrive only when the BIOS reports that it has no such disk; any
  // other error is a read of a disk that is there.
  [[nodiscard]] virtual DosError ReadDiskSectors(std::uint8_t disk, std::uint32_t first,
                                                 std::uint16_t count, char* buffer) = 0;

  // Writes what DOS holds in its buffers to the disks (interrupt 21h AH=0Dh),
  // so that sectors read next show what DOS wrote. Nothing where the host
  // keeps no buffers of its own.
  virtual void FlushBuffers() {}

  // A file of a drive the host keeps as a folder, read around the host's
  // libraries: OpenDirectFile opens name in directory (a full DOS path,
  // "C:\GUARD") and fills entry with its 32-byte directory entry as a
  // directory search shows the file (first cluster 0); ReadDirectFile then
  // reads it on. kInvalidFunction where the drive's own sectors are to be
  // read instead; kPathNotFound when the directory cannot be reached,
  // kFileNotFound when it holds no such regular file.
  [[nodiscard]] virtual DosError OpenDirectFile(std::string_view directory, std::string_view name,
                                                std::array<char, 32>& entry) {
    static_cast<void>(directory);
    static_cast<void>(name);
    static_cast<void>(entry);
    return kInvalidFunction;
  }
  virtual DosResult<std::uint16_t> ReadDirectFile(char* buffer, std::uint16_t count) {
    static_cast<void>(buffer);
    static_cast<void>(count);
    return {0, kInvalidFunction};
  }
  virtual void CloseDirectFile() {}

 protected:
  // Never ended through this interface: the start-up owns the reads it makes.
  ~SectorReads() = default;
};

}  // namespace platform
