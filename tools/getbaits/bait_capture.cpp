#include "getbaits/bait_capture.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "getbaits/bait_list.h"
#include "getbaits/bait_path.h"
#include "getbaits/capture_files.h"
#include "getbaits/fat_reader.h"
#include "getbaits/fat_volume.h"

namespace getbaits {
namespace {

// Said by the direct reads where the drive is no folder of the host.
constexpr int kNoDirectFiles = -1;

constexpr std::size_t kSizeOffset = 28;

// The sector read and the FAT sector kept; a cluster may be 64 KB, so no
// more than a sector is ever held.
char sectorBuffer[kLargestSector];
char fatBuffer[kLargestSector];

// The baits' paths, from DISKLIST.SEC.
BaitPaths paths;

void WriteLine(platform::Services& pc, std::string_view text) {
  pc.WriteStandardOutput("GETBAITS: ");
  pc.WriteStandardOutput(text);
  pc.WriteStandardOutput("\r\n");
}

std::uint32_t SizeOf(const DirectoryEntry& entry) {
  std::uint32_t size = 0;
  for (std::size_t i = 4; i-- > 0;) {
    size = size << 8 | static_cast<std::uint8_t>(entry[kSizeOffset + i]);
  }
  return size;
}

// The baits from a drive the host keeps as a folder, through the host's
// reads that pass its libraries by.
int CaptureDirect(platform::Services& pc, platform::SectorReads& sectors, BaitEntries& entries) {
  for (std::size_t bait = 0; bait < kBaitCount; ++bait) {
    DirectoryEntry entry{};
    const platform::DosError opened =
        sectors.OpenDirectFile(paths[bait].Directory(), paths[bait].Name(), entry);
    if (opened == platform::kInvalidFunction) {
      return bait == 0 ? kNoDirectFiles : kUnreadable;
    }
    if (opened == platform::kPathNotFound) {
      return kNoHomeDirectory;
    }
    if (opened == platform::kInvalidDrive || opened == platform::kDriveNotReady) {
      return kUnreadable;
    }
    if (opened != platform::kNoError) {
      continue;  // not there as a file: its entry stays zero
    }
    entries[bait] = entry;
    ImageFile image(pc, bait);
    std::uint32_t left = SizeOf(entry);
    while (left > 0) {
      const std::uint16_t asked =
          left < kLargestSector ? static_cast<std::uint16_t>(left) : kLargestSector;
      const platform::DosResult<std::uint16_t> got = sectors.ReadDirectFile(sectorBuffer, asked);
      if (!got.ok() || got.value == 0 || got.value > asked ||
          !image.Take(sectorBuffer, got.value)) {
        break;
      }
      left -= got.value;
    }
    sectors.CloseDirectFile();
    if (!image.Finish(left == 0)) {
      return kWriteFailed;
    }
  }
  return kWritten;
}

// Takes the entry of each bait of one directory that it holds as a file.
class BaitFinder final : public EntryVisitor {
 public:
  BaitFinder(BaitEntries& entries, const std::array<bool, kBaitCount>& wanted)
      : entries_(entries), wanted_(wanted) {
    for (std::size_t bait = 0; bait < kBaitCount; ++bait) {
      static_cast<void>(EntryNameOf(paths[bait].Name(), names_[bait]));  // if none, found nowhere
    }
  }
  bool Visit(const DirectoryEntry& entry) override {
    if ((static_cast<std::uint8_t>(entry[11]) & kDirectoryAttribute) != 0) {
      return false;
    }
    for (std::size_t bait = 0; bait < kBaitCount; ++bait) {
      if (wanted_[bait] && !found_[bait] && HasName(entry, names_[bait])) {
        entries_[bait] = entry;
        found_[bait] = true;
      }
    }
    return false;
  }
  bool Found(std::size_t bait) const { return found_[bait]; }

 private:
  BaitEntries& entries_;
  const std::array<bool, kBaitCount>& wanted_;
  std::array<EntryName, kBaitCount> names_{};
  std::array<bool, kBaitCount> found_{};
};

int StatusOf(Walk walk) {
  return walk == Walk::kUnreadable ? kUnreadable : kNoHomeDirectory;
}

// The baits of one directory, those wanted, from the FAT volume of its drive.
int CaptureDirectory(platform::Services& pc, platform::SectorReads& sectors, const BaitPath& path,
                     const std::array<bool, kBaitCount>& wanted, BaitEntries& entries) {
  if (sectors.ReadLogicalSectors(path.Drive(), 0, 1, sectorBuffer) != platform::kNoError) {
    return kUnreadable;
  }
  FatVolume volume;
  if (!ParseBootSector(sectorBuffer, volume)) {
    return kNotFat;
  }
  FatReader reader(sectors, path.Drive(), volume, sectorBuffer, fatBuffer);
  FatReader::Directory directory = FatReader::kRoot;
  EntryName name;
  for (std::string_view rest = path.Directories(); TakeDirectory(rest, name);) {
    if (const Walk walk = reader.FindDirectory(directory, name, directory); walk != Walk::kDone) {
      return StatusOf(walk);
    }
  }
  BaitFinder finder(entries, wanted);
  if (const Walk walk = reader.ForEachEntry(directory, finder); walk != Walk::kDone) {
    return StatusOf(walk);
  }
  for (std::size_t bait = 0; bait < kBaitCount; ++bait) {
    if (!finder.Found(bait)) {
      continue;
    }
    ImageFile image(pc, bait);
    const Walk walk = reader.ReadFile(entries[bait], image);
    if (!image.Finish(walk == Walk::kDone)) {
      return kWriteFailed;
    }
  }
  return kWritten;
}

// The baits from the FAT volumes of their drives, those of one directory
// found in a single walk.
int CaptureFromFat(platform::Services& pc, platform::SectorReads& sectors, BaitEntries& entries) {
  std::array<bool, kBaitCount> done{};
  for (std::size_t bait = 0; bait < kBaitCount; ++bait) {
    if (done[bait]) {
      continue;
    }
    std::array<bool, kBaitCount> wanted{};
    for (std::size_t other = bait; other < kBaitCount; ++other) {
      wanted[other] = paths[other].Directory() == paths[bait].Directory();
      done[other] = done[other] || wanted[other];
    }
    if (const int status = CaptureDirectory(pc, sectors, paths[bait], wanted, entries);
        status != kWritten) {
      return status;
    }
  }
  return kWritten;
}

}  // namespace

int CaptureBaits(platform::Services& pc, platform::SectorReads& sectors) {
  // An earlier capture must not stand for a read that fails now.
  if (!RemoveCaptures(pc)) {
    WriteLine(pc, "cannot remove an earlier capture");
    return kWriteFailed;
  }
  // What DOS still holds in its buffers would be missing from the sectors.
  sectors.FlushBuffers();

  BaitEntries entries{};
  int status = kBadList;
  if (ReadBaitList(pc, fatBuffer, kLargestSector, paths)) {
    status = CaptureDirect(pc, sectors, entries);
  }
  if (status == kNoDirectFiles) {
    status = CaptureFromFat(pc, sectors, entries);
  }
  if (status == kWritten && !WriteEntries(pc, entries)) {
    status = kWriteFailed;
  }
  if (status != kWritten) {
    static_cast<void>(RemoveCaptures(pc));  // at best; the status says none was written
  }
  constexpr std::string_view kLines[] = {
      "bait entries written to DISKENT.SEC, their bytes to DISKIMGn.SEC",
      "a bait's drive cannot be read; no capture written",
      "a bait's drive holds no FAT file system; no capture written",
      "a bait's directory cannot be reached on its drive; no capture written",
      "a capture file cannot be written; no capture written",
      "DISKLIST.SEC is missing or malformed; no capture written",
  };
  WriteLine(pc, kLines[status]);
  return status;
}

}  // namespace getbaits
