// DOS gives letters to FAT partitions only, and disk by disk within each
// round; the BIOS numbers its hard disks without gaps, so the first disk that
// cannot be read ends the list.

#include "platform/dos/disk_letters.h"

#include <array>
#include <cstddef>

#include "platform/dos/bios_disk.h"

namespace platform::dos {
namespace {

constexpr std::uint8_t kFirstHardDisk = 0x80;
constexpr std::size_t kHardDisks = 2;
constexpr std::uint8_t kDriveC = 2;
constexpr std::uint8_t kActive = 0x80;
// More links than drive letters: a chain that loops ends here.
constexpr int kLongestChain = 26;

// One entry of a partition table: its status, its type and where the
// partition lies, by cylinder, head and sector and by sector number.
struct PartitionEntry {
  std::uint8_t status;
  std::uint8_t firstChs[3];
  std::uint8_t type;
  std::uint8_t lastChs[3];
  std::uint32_t start;
  std::uint32_t sectors;
} __attribute__((packed));
static_assert(sizeof(PartitionEntry) == 16);

using PartitionTable = std::array<PartitionEntry, 4>;

// A master or extended boot record: boot code, the partition table at 1BEh
// and the signature 55h AAh in the last two bytes.
struct BootRecord {
  std::uint8_t code[0x1BE];
  PartitionTable partitions;
  std::uint16_t signature;
} __attribute__((packed));
static_assert(sizeof(BootRecord) == 512);

constexpr std::uint16_t kBootSignature = 0xAA55;

bool IsFat(std::uint8_t type) {
  switch (type) {
    case 0x01:  // FAT12
    case 0x04:  // FAT16 below 32 MB
    case 0x06:  // FAT16
    case 0x0B:  // FAT32
    case 0x0C:  // FAT32, by sector number
    case 0x0E:  // FAT16, by sector number
      return true;
    default:
      return false;
  }
}

bool IsExtended(std::uint8_t type) {
  return type == 0x05 || type == 0x0F;
}

// The partition table of the boot record at sector of disk; all entries
// empty when the record has no 55AAh signature.
DosResult<PartitionTable> ReadPartitionTable(std::uint8_t disk, std::uint32_t sector) {
  BootRecord record;
  const DosError error = ReadBiosDisk(disk, sector, 1, reinterpret_cast<char*>(&record));
  if (error != kNoError || record.signature != kBootSignature) {
    return {{}, error};
  }
  return {record.partitions, kNoError};
}

// Hands out drive letters from C: on, until the wanted drive's turn.
class Lettering {
 public:
  explicit Lettering(std::uint8_t drive) : before_(drive - kDriveC) {}

  // Letters the partition of entry, relative to sector base of disk; true
  // when it is the wanted drive, which found then holds.
  bool Next(std::uint8_t disk, std::uint32_t base, const PartitionEntry& entry) {
    if (before_-- != 0) {
      return false;
    }
    found = {disk, base + entry.start, entry.sectors};
    return true;
  }

  DrivePartition found;

 private:
  std::uint8_t before_;
};

}  // namespace

DosResult<DrivePartition> FindDrivePartition(std::uint8_t drive) {
  if (drive < kDriveC) {
    return {{}, kInvalidDrive};
  }
  std::array<PartitionTable, kHardDisks> tables{};
  std::size_t disks = 0;
  for (; disks < kHardDisks; ++disks) {
    const DosResult<PartitionTable> table =
        ReadPartitionTable(static_cast<std::uint8_t>(kFirstHardDisk + disks), 0);
    if (!table.ok()) {
      if (disks == 0) {
        return {{}, table.error};
      }
      break;
    }
    tables[disks] = table.value;
  }
  Lettering letters(drive);
  std::array<int, kHardDisks> firstPrimary{-1, -1};
  for (std::size_t d = 0; d < disks; ++d) {
    const auto disk = static_cast<std::uint8_t>(kFirstHardDisk + d);
    int& chosen = firstPrimary[d];
    for (int e = 0; e < 4; ++e) {
      if (IsFat(tables[d][e].type) && (chosen < 0 || ((tables[d][e].status & kActive) != 0 &&
                                                      (tables[d][chosen].status & kActive) == 0))) {
        chosen = e;
      }
    }
    if (chosen >= 0 && letters.Next(disk, 0, tables[d][chosen])) {
      return {letters.found, kNoError};
    }
  }
  for (std::size_t d = 0; d < disks; ++d) {
    const auto disk = static_cast<std::uint8_t>(kFirstHardDisk + d);
    const PartitionEntry* extended = nullptr;
    for (const PartitionEntry& entry : tables[d]) {
      if (extended == nullptr && IsExtended(entry.type)) {
        extended = &entry;
      }
    }
    // Each extended boot record holds one logical drive and the link to the
    // next record, which counts from the start of the extended partition.
    std::uint32_t link = extended != nullptr ? extended->start : 0;
    for (int step = 0; step < kLongestChain && link != 0; ++step) {
      const DosResult<PartitionTable> table = ReadPartitionTable(disk, link);
      if (!table.ok()) {
        return {{}, table.error};
      }
      const PartitionEntry* logical = nullptr;
      std::uint32_t next = 0;
      for (const PartitionEntry& entry : table.value) {
        if (logical == nullptr && IsFat(entry.type)) {
          logical = &entry;
        } else if (next == 0 && IsExtended(entry.type) && entry.start != 0) {
          next = extended->start + entry.start;
        }
      }
      if (logical != nullptr && letters.Next(disk, link, *logical)) {
        return {letters.found, kNoError};
      }
      link = next;
    }
  }
  for (std::size_t d = 0; d < disks; ++d) {
    const auto disk = static_cast<std::uint8_t>(kFirstHardDisk + d);
    for (int e = 0; e < 4; ++e) {
      if (e != firstPrimary[d] && IsFat(tables[d][e].type) && letters.Next(disk, 0, tables[d][e])) {
        return {letters.found, kNoError};
      }
    }
  }
  return {{}, kInvalidDrive};
}

}  // namespace platform::dos
