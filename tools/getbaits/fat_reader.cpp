#include "getbaits/fat_reader.h"

namespace getbaits {
namespace {

constexpr std::uint16_t kEntryBytes = 32;
constexpr std::uint8_t kEndMark = 0x00;
constexpr std::uint8_t kDeletedMark = 0xE5;
constexpr std::uint8_t kKeptE5 = 0x05;
constexpr std::uint8_t kLongNameAttributes = 0x0F;
constexpr std::uint8_t kVolumeLabel = 0x08;
// DOS gives a directory at most 65,536 entries; a chain longer than that
// loops or is no directory.
constexpr std::uint32_t kMostDirectoryEntries = 65536;
// Entry offsets.
constexpr std::size_t kAttributes = 11;
constexpr std::size_t kClusterHigh = 20;
constexpr std::size_t kClusterLow = 26;
constexpr std::size_t kSize = 28;

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::uint8_t Byte(const char* bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

std::uint32_t Word(const char* bytes, std::size_t at) {
  return Byte(bytes, at) | static_cast<std::uint32_t>(Byte(bytes, at + 1)) << 8;
}

}  // namespace

bool EntryNameOf(std::string_view name, EntryName& field) {
  field.fill(' ');
  std::size_t at = 0;
  std::size_t end = 8;  // the base's end, then the extension's
  for (const char c : name) {
    if (c == '.' && end == 8 && at != 0) {
      at = end;
      end = field.size();
    } else if (c == '.' || at == end) {
      at = 0;
      break;
    } else {
      field[at++] = Upper(c);
    }
  }
  if (at == 0) {
    field.fill('\0');
  }
  return at != 0;
}

bool HasName(const DirectoryEntry& entry, const EntryName& name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = entry[i];
    if (i == 0 && static_cast<std::uint8_t>(c) == kKeptE5) {
      c = static_cast<char>(kDeletedMark);
    }
    if (Upper(c) != name[i]) {
      return false;
    }
  }
  return true;
}

FatReader::FatReader(platform::SectorReads& sectors, std::uint8_t drive, const FatVolume& volume,
                     char* sectorBuffer, char* fatBuffer)
    : sectors_(sectors),
      drive_(drive),
      volume_(volume),
      sector_(sectorBuffer),
      fatSector_(fatBuffer) {}

bool FatReader::ReadSectors(std::uint32_t first, std::uint16_t count, char* buffer) {
  return first < volume_.totalSectors && count <= volume_.totalSectors - first &&
         sectors_.ReadLogicalSectors(drive_, first, count, buffer) == platform::kNoError;
}

bool FatReader::FatByte(std::uint32_t offset, std::uint8_t& byte) {
  const std::uint32_t sector = offset / volume_.bytesPerSector;
  if (sector >= volume_.fatSectors) {
    return false;
  }
  if (fatSectorHeld_ != sector) {
    fatSectorHeld_ = 0xFFFFFFFF;
    if (!ReadSectors(volume_.fatStart + sector, 1, fatSector_)) {
      return false;
    }
    fatSectorHeld_ = sector;
  }
  byte = Byte(fatSector_, offset % volume_.bytesPerSector);
  return true;
}

Walk FatReader::NextCluster(std::uint32_t cluster, std::uint32_t& next) {
  const std::uint8_t width = volume_.type == FatType::kFat12   ? 12
                             : volume_.type == FatType::kFat16 ? 16
                                                               : 32;
  // FAT12 packs two entries in three bytes; the others are whole words.
  const std::uint32_t offset = width == 12 ? cluster + cluster / 2 : cluster * (width / 8);
  std::uint32_t value = 0;
  for (std::uint8_t i = 0; i < (width == 12 ? 2 : width / 8); ++i) {
    std::uint8_t byte;
    if (!FatByte(offset + i, byte)) {
      return Walk::kUnreadable;
    }
    value |= static_cast<std::uint32_t>(byte) << (8 * i);
  }
  std::uint32_t endMark = 0x0FFFFFF8;
  if (width == 12) {
    value = (cluster & 1) != 0 ? value >> 4 : value & 0x0FFF;
    endMark = 0x0FF8;
  } else if (width == 16) {
    endMark = 0xFFF8;
  } else {
    value &= 0x0FFFFFFF;
  }
  if (value >= endMark) {
    next = 0;
    return Walk::kDone;
  }
  // Free, reserved, bad and out-of-volume values break the chain.
  if (!IsDataCluster(value)) {
    return Walk::kBroken;
  }
  next = value;
  return Walk::kDone;
}

std::uint32_t FatReader::FirstClusterOf(const DirectoryEntry& entry) const {
  // The high word is FAT32's alone; FAT12 and FAT16 leave the field to others.
  const std::uint32_t high =
      volume_.type == FatType::kFat32 ? Word(entry.data(), kClusterHigh) << 16 : 0;
  return high | Word(entry.data(), kClusterLow);
}

Walk FatReader::ForEachEntry(Directory directory, EntryVisitor& visitor) {
  const bool fixedRoot = directory == kRoot && volume_.type != FatType::kFat32;
  std::uint32_t cluster = directory == kRoot ? volume_.rootCluster : directory;
  std::uint32_t sector = volume_.rootStart;
  std::uint32_t entriesLeft = fixedRoot ? volume_.rootEntries : kMostDirectoryEntries;
  std::uint16_t sectorInCluster = 0;
  if (!fixedRoot && !IsDataCluster(cluster)) {
    return Walk::kBroken;
  }
  for (;;) {
    if (!fixedRoot) {
      sector = FirstSectorOf(cluster) + sectorInCluster;
    }
    if (!ReadSectors(sector, 1, sector_)) {
      return Walk::kUnreadable;
    }
    for (std::uint16_t at = 0; at < volume_.bytesPerSector && entriesLeft > 0;
         at += kEntryBytes, --entriesLeft) {
      DirectoryEntry entry;
      for (std::size_t i = 0; i < entry.size(); ++i) {
        entry[i] = sector_[at + i];
      }
      const std::uint8_t first = Byte(entry.data(), 0);
      const std::uint8_t attributes = Byte(entry.data(), kAttributes);
      if (first == kEndMark) {
        return Walk::kDone;
      }
      if (first == kDeletedMark || (attributes & 0x3F) == kLongNameAttributes ||
          (attributes & kVolumeLabel) != 0) {
        continue;
      }
      if (visitor.Visit(entry)) {
        return Walk::kDone;
      }
    }
    if (entriesLeft == 0) {
      // The fixed root simply ends; a chain this long does not.
      return fixedRoot ? Walk::kDone : Walk::kBroken;
    }
    if (fixedRoot) {
      ++sector;
      continue;
    }
    if (++sectorInCluster < volume_.sectorsPerCluster) {
      continue;
    }
    sectorInCluster = 0;
    const Walk step = NextCluster(cluster, cluster);
    if (step != Walk::kDone) {
      return step;
    }
    if (cluster == 0) {
      return Walk::kDone;
    }
  }
}

namespace {

// Finds the subdirectory entry of one name.
class DirectoryFinder final : public EntryVisitor {
 public:
  explicit DirectoryFinder(const EntryName& name) : name_(name) {}
  bool Visit(const DirectoryEntry& entry) override {
    if ((Byte(entry.data(), kAttributes) & kDirectoryAttribute) == 0 || !HasName(entry, name_)) {
      return false;
    }
    found = entry;
    seen = true;
    return true;
  }
  DirectoryEntry found;
  bool seen = false;

 private:
  const EntryName& name_;
};

}  // namespace

Walk FatReader::FindDirectory(Directory directory, const EntryName& name, Directory& found) {
  DirectoryFinder finder(name);
  const Walk walk = ForEachEntry(directory, finder);
  if (walk != Walk::kDone) {
    return walk;
  }
  if (!finder.seen) {
    return Walk::kNotFound;
  }
  found = FirstClusterOf(finder.found);
  // A subdirectory always has clusters; 0 would read as the root.
  return IsDataCluster(found) ? Walk::kDone : Walk::kBroken;
}

Walk FatReader::ReadFile(const DirectoryEntry& entry, ByteSink& sink) {
  std::uint32_t left = Word(entry.data(), kSize) | Word(entry.data(), kSize + 2) << 16;
  std::uint32_t cluster = FirstClusterOf(entry);
  if (left == 0) {
    return cluster == 0 ? Walk::kDone : Walk::kBroken;
  }
  // A file cannot be larger than the volume's clusters; a size that claims so
  // is refused before its chain is read.
  const std::uint32_t clusterBytes =
      static_cast<std::uint32_t>(volume_.bytesPerSector) * volume_.sectorsPerCluster;
  const std::uint32_t clusters = left / clusterBytes + (left % clusterBytes != 0 ? 1 : 0);
  if (clusters > volume_.clusterCount) {
    return Walk::kBroken;
  }
  for (std::uint32_t taken = 0; taken < clusters; ++taken) {
    if (!IsDataCluster(cluster)) {
      return Walk::kBroken;
    }
    // As many of the cluster's sectors at a time as the buffer holds: each
    // read is a call into DOS or the BIOS, slow on a slow PC.
    const std::uint16_t most = kLargestSector / volume_.bytesPerSector;
    for (std::uint16_t i = 0; i < volume_.sectorsPerCluster && left > 0;) {
      std::uint16_t run = static_cast<std::uint16_t>(volume_.sectorsPerCluster - i);
      run = run < most ? run : most;
      const std::uint32_t runBytes = static_cast<std::uint32_t>(run) * volume_.bytesPerSector;
      const std::uint16_t count = static_cast<std::uint16_t>(left < runBytes ? left : runBytes);
      // Only the sectors the bytes left need.
      run =
          static_cast<std::uint16_t>((count + volume_.bytesPerSector - 1) / volume_.bytesPerSector);
      if (!ReadSectors(FirstSectorOf(cluster) + i, run, sector_)) {
        return Walk::kUnreadable;
      }
      if (!sink.Take(sector_, count)) {
        return Walk::kSinkRefused;
      }
      left -= count;
      i = static_cast<std::uint16_t>(i + run);
    }
    // DOS reads a file no further than its size: clusters the chain goes on
    // to past it (DOSBox's COPY leaves one) hold none of its bytes.
    if (taken + 1 == clusters) {
      break;
    }
    const Walk step = NextCluster(cluster, cluster);
    if (step != Walk::kDone) {
      return step;
    }
    // The chain must go on while bytes are left.
    if (cluster == 0) {
      return Walk::kBroken;
    }
  }
  return Walk::kDone;
}

}  // namespace getbaits
