#pragma once

// Reads directories and files of a FAT volume through a drive's logical
// sectors, past DOS's own file services: a file's sectors several at a
// time, a directory's one at a time, and one sector of the FAT kept.

#include <array>
#include <cstdint>
#include <string_view>

#include "getbaits/fat_volume.h"
#include "platform/sector_reads.h"

namespace getbaits {

// A directory entry as the disk holds it.
using DirectoryEntry = std::array<char, 32>;

// The name field of a directory entry.
using EntryName = std::array<char, 11>;

// Puts name in the form of an entry's name field: 8 then 3 characters, upper
// case, filled with spaces. False for a name that has no such form (empty,
// a part too long, a second dot), which gets a field of zeros: no entry in
// use bears that name.
bool EntryNameOf(std::string_view name, EntryName& field);

// Whether an entry bears the name (in entry form), ignoring the case of a
// to z; a first byte 05h stands for E5h, as the disk keeps it.
bool HasName(const DirectoryEntry& entry, const EntryName& name);

inline constexpr std::uint8_t kDirectoryAttribute = 0x10;

// How a walk ended.
enum class Walk : std::uint8_t {
  kDone,
  kNotFound,     // no entry of that name and kind
  kUnreadable,   // a sector read failed
  kBroken,       // a chain that ends badly, loops, leaves the volume or is short
  kSinkRefused,  // the receiver of a file's bytes refused them
};

// Receives each entry in use of a directory; true ends the walk.
class EntryVisitor {
 public:
  virtual bool Visit(const DirectoryEntry& entry) = 0;

 protected:
  ~EntryVisitor() = default;
};

// Receives a file's bytes in order; false refuses them and ends the read.
class ByteSink {
 public:
  virtual bool Take(const char* bytes, std::uint16_t count) = 0;

 protected:
  ~ByteSink() = default;
};

class FatReader {
 public:
  // Each buffer holds kLargestSector bytes: one for the sector read, one
  // for the FAT sector kept.
  FatReader(platform::SectorReads& sectors, std::uint8_t drive, const FatVolume& volume,
            char* sectorBuffer, char* fatBuffer);

  // The first cluster of a directory: 0 stands for the root.
  using Directory = std::uint32_t;
  static constexpr Directory kRoot = 0;

  // Each entry of a directory that is in use, stopping at its end mark:
  // long-name pieces, volume labels and deleted entries are passed over.
  Walk ForEachEntry(Directory directory, EntryVisitor& visitor);
  // The subdirectory of directory that has the name, in entry form.
  Walk FindDirectory(Directory directory, const EntryName& name, Directory& found);
  // A file's bytes, the entry's size of them from its cluster chain, which
  // must end just where they do.
  Walk ReadFile(const DirectoryEntry& entry, ByteSink& sink);

 private:
  // count sectors from first, all within the volume.
  bool ReadSectors(std::uint32_t first, std::uint16_t count, char* buffer);
  // The FAT's byte at offset, through the one FAT sector kept.
  bool FatByte(std::uint32_t offset, std::uint8_t& byte);
  // The FAT entry of cluster: kDone with next set to the following cluster,
  // or to 0 at the chain's end.
  Walk NextCluster(std::uint32_t cluster, std::uint32_t& next);
  bool IsDataCluster(std::uint32_t cluster) const {
    return cluster >= 2 && cluster - 2 < volume_.clusterCount;
  }
  std::uint32_t FirstSectorOf(std::uint32_t cluster) const {
    return volume_.dataStart + (cluster - 2) * volume_.sectorsPerCluster;
  }
  std::uint32_t FirstClusterOf(const DirectoryEntry& entry) const;

  platform::SectorReads& sectors_;
  std::uint8_t drive_;
  FatVolume volume_;
  char* sector_;
  char* fatSector_;
  std::uint32_t fatSectorHeld_ = 0xFFFFFFFF;  // none yet
};

}  // namespace getbaits
