#pragma once

// Sector reads from an image file or a block device.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "platform/posix/direct_files.h"
#include "platform/posix/pc_config.h"
#include "platform/sector_reads.h"

namespace platform::posix {

// The sector reads of a PC: a drive's logical sectors from its [sectors]
// source, a BIOS disk's from its [disks] source.
class PosixSectorReads final : public SectorReads {
 public:
  explicit PosixSectorReads(PcConfig config) : config_(std::move(config)) {}

  // kInvalidDrive for a drive the PC lacks, and for a disk that PC.INI's
  // [disks] does not name.
  [[nodiscard]] DosError ReadLogicalSectors(std::uint8_t drive, std::uint32_t first,
                                            std::uint16_t count, char* buffer) override;
  [[nodiscard]] DosError ReadDiskSectors(std::uint8_t disk, std::uint32_t first,
                                         std::uint16_t count, char* buffer) override;

  // A drive is a folder here: its files are read through raw system calls.
  [[nodiscard]] DosError OpenDirectFile(std::string_view directory, std::string_view name,
                                        std::array<char, 32>& entry) override {
    return directFile_.Open(config_, directory, name, entry);
  }
  DosResult<std::uint16_t> ReadDirectFile(char* buffer, std::uint16_t count) override {
    return directFile_.Read(buffer, count);
  }
  void CloseDirectFile() override { directFile_.Close(); }

 private:
  PcConfig config_;
  DirectFile directFile_;
};

// Reads count 512-byte sectors from sector first of a source: kDriveNotReady
// without a source or when it cannot be opened, kSectorNotFound when it ends
// before the last sector asked for.
DosError ReadSectors(const std::optional<SectorSource>& source, std::uint32_t first,
                     std::uint16_t count, char* buffer);

// Why a sector or disk source of the PC cannot serve it: the first one that
// is missing or cannot deliver the whole 512-byte sector at its first
// sector, named as PC.INI names it; "" when every source can.
std::string SectorSourceProblem(const PcConfig& config);

}  // namespace platform::posix
