#include "getbaits/fat_volume.h"

namespace getbaits {
namespace {

// Cluster counts that set the FAT's entry width.
constexpr std::uint32_t kFat16Clusters = 4085;
constexpr std::uint32_t kFat32Clusters = 65525;
constexpr std::uint32_t kLargestCluster = 65536;
// FAT32 clusters are 28-bit numbers.
constexpr std::uint32_t kFat32LastCluster = 0x0FFFFFF6;
// FAT32's extended flags: the FATs are not mirrored, and the one in use.
constexpr std::uint16_t kSingleFat = 0x0080;
constexpr std::uint16_t kActiveFatMask = 0x000F;

std::uint16_t Word(const char* bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

std::uint32_t DoubleWord(const char* bytes, std::size_t at) {
  return Word(bytes, at) | static_cast<std::uint32_t>(Word(bytes, at + 2)) << 16;
}

bool IsPowerOfTwo(std::uint32_t value) {
  return value != 0 && (value & (value - 1)) == 0;
}

// Whether the FAT holds an entry for each cluster up to the last. The bytes
// needed stay below 2^30 for every type, the FAT's own size need not.
bool FatHoldsClusters(const FatVolume& volume) {
  const std::uint32_t entries = volume.clusterCount + 2;
  const std::uint32_t bytes = volume.type == FatType::kFat12   ? entries + (entries + 1) / 2
                              : volume.type == FatType::kFat16 ? entries * 2
                                                               : entries * 4;
  return (bytes + volume.bytesPerSector - 1) / volume.bytesPerSector <= volume.fatSectors;
}

}  // namespace

bool ParseBootSector(const char* sector, FatVolume& volume) {
  // BIOS parameter block offsets.
  constexpr std::size_t kBytesPerSector = 11;
  constexpr std::size_t kSectorsPerCluster = 13;
  constexpr std::size_t kReservedSectors = 14;
  constexpr std::size_t kFatCount = 16;
  constexpr std::size_t kRootEntries = 17;
  constexpr std::size_t kTotalSectors16 = 19;
  constexpr std::size_t kFatSectors16 = 22;
  constexpr std::size_t kTotalSectors32 = 32;
  constexpr std::size_t kFatSectors32 = 36;
  constexpr std::size_t kExtendedFlags = 40;
  constexpr std::size_t kRootCluster = 44;
  volume = FatVolume{};
  volume.bytesPerSector = Word(sector, kBytesPerSector);
  volume.sectorsPerCluster = static_cast<std::uint8_t>(sector[kSectorsPerCluster]);
  const std::uint16_t reserved = Word(sector, kReservedSectors);
  const std::uint8_t fatCount = static_cast<std::uint8_t>(sector[kFatCount]);
  volume.rootEntries = Word(sector, kRootEntries);
  const std::uint16_t total16 = Word(sector, kTotalSectors16);
  volume.totalSectors = total16 != 0 ? total16 : DoubleWord(sector, kTotalSectors32);
  const std::uint16_t fat16 = Word(sector, kFatSectors16);
  volume.fatSectors = fat16 != 0 ? fat16 : DoubleWord(sector, kFatSectors32);

  if (volume.bytesPerSector < 512 || volume.bytesPerSector > kLargestSector ||
      !IsPowerOfTwo(volume.bytesPerSector) || !IsPowerOfTwo(volume.sectorsPerCluster) ||
      static_cast<std::uint32_t>(volume.bytesPerSector) * volume.sectorsPerCluster >
          kLargestCluster ||
      reserved == 0 || fatCount == 0 || volume.fatSectors == 0 || volume.totalSectors == 0) {
    return false;
  }
  // Each region must lie inside the volume; checked one by one, so that no
  // sum can overflow.
  const std::uint32_t entriesPerSector = volume.bytesPerSector / 32u;
  const std::uint32_t rootSectors = (volume.rootEntries + entriesPerSector - 1) / entriesPerSector;
  if (volume.fatSectors > volume.totalSectors / fatCount) {
    return false;
  }
  const std::uint32_t allFats = volume.fatSectors * fatCount;
  if (reserved >= volume.totalSectors || allFats >= volume.totalSectors - reserved ||
      rootSectors >= volume.totalSectors - reserved - allFats) {
    return false;
  }
  volume.fatStart = reserved;
  volume.rootStart = reserved + allFats;
  volume.dataStart = volume.rootStart + rootSectors;
  volume.clusterCount = (volume.totalSectors - volume.dataStart) / volume.sectorsPerCluster;
  if (volume.clusterCount == 0) {
    return false;
  }
  volume.type = volume.clusterCount < kFat16Clusters   ? FatType::kFat12
                : volume.clusterCount < kFat32Clusters ? FatType::kFat16
                                                       : FatType::kFat32;
  if (volume.type == FatType::kFat32) {
    // FAT32 keeps its root in a chain, and its FAT size in the long field.
    if (volume.rootEntries != 0 || fat16 != 0 || volume.clusterCount > kFat32LastCluster - 1) {
      return false;
    }
    const std::uint16_t flags = Word(sector, kExtendedFlags);
    if ((flags & kSingleFat) != 0) {
      const std::uint16_t active = flags & kActiveFatMask;
      if (active >= fatCount) {
        return false;
      }
      volume.fatStart += active * volume.fatSectors;
    }
    volume.rootCluster = DoubleWord(sector, kRootCluster);
    if (volume.rootCluster < 2 || volume.rootCluster > volume.clusterCount + 1) {
      return false;
    }
  } else if (volume.rootEntries == 0) {
    return false;
  }
  return FatHoldsClusters(volume);
}

}  // namespace getbaits
