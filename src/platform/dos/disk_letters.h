#pragma once

// Where a hard-disk drive of DOS lies on the BIOS disks, found from their
// partition tables, for a DOS that answers sector reads without reading
// (DOSBox's interrupt 25h).

#include <cstdint>

#include "platform/platform.h"

namespace platform::dos {

// A FAT partition: its BIOS disk, the absolute sector of its boot sector
// and its length in sectors.
struct DrivePartition {
  std::uint8_t disk = 0;
  std::uint32_t first = 0;
  std::uint32_t sectors = 0;
};

// The partition of drive (2 = C:) on hard disks 80h and 81h, lettered as DOS
// letters them: the first primary FAT partition of each disk (an active one
// before the others), then the logical drives of each disk's extended
// partition, then the other primary FAT partitions of each disk. Fails with
// the error of a disk that cannot be read, or invalid drive when the disks
// hold no such drive.
DosResult<DrivePartition> FindDrivePartition(std::uint8_t drive);

}  // namespace platform::dos
