#pragma once

// The layout of a FAT12, FAT16 or FAT32 volume, as its boot sector's BIOS
// parameter block gives it.

#include <cstdint>

namespace getbaits {

enum class FatType : std::uint8_t { kFat12, kFat16, kFat32 };

// Every place is a logical sector number from the volume's first sector.
struct FatVolume {
  FatType type = FatType::kFat12;
  std::uint16_t bytesPerSector = 512;
  std::uint16_t sectorsPerCluster = 1;
  std::uint32_t totalSectors = 0;
  // The FAT in use (FAT32 may name one of its copies; else the first).
  std::uint32_t fatStart = 0;
  std::uint32_t fatSectors = 0;
  // The fixed root directory of FAT12 and FAT16; none on FAT32.
  std::uint32_t rootStart = 0;
  std::uint16_t rootEntries = 0;
  std::uint32_t dataStart = 0;
  // Clusters 2 to clusterCount + 1 hold data.
  std::uint32_t clusterCount = 0;
  // FAT32's root directory, a cluster chain.
  std::uint32_t rootCluster = 0;
};

// The largest sector a volume may have, and so the buffer a sector needs.
inline constexpr std::uint16_t kLargestSector = 4096;

// Fills volume as a boot sector describes it (its first 512 bytes); false
// when its parameters are not those of a FAT volume: sectors of other than
// 512 to 4096 bytes, a cluster that is no power of two of sectors or over
// 64 KB, no FAT, regions that overlap or leave the volume, a FAT too small
// for its clusters, a root directory where the type has none or none where
// it must have one.
bool ParseBootSector(const char* sector, FatVolume& volume);

}  // namespace getbaits
