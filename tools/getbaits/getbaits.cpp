// GETBAITS: copies each bait's directory entry and bytes as the home
// directory's drive holds them, read past DOS's file services, into
// DISKENT.SEC and DISKIMG1.SEC to DISKIMG5.SEC in the current directory.
// A bait that is not there has an entry of zeros and no image; a bait whose
// cluster chain cannot be read whole has no image. When the drive, its file
// system or the home directory cannot be read there is no capture at all,
// an earlier one included, and the status is not 0.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "getbaits/capture_files.h"
#include "getbaits/fat_reader.h"
#include "getbaits/fat_volume.h"
#include "getbaits/home_path.h"
#include "host/settings_file.h"
#include "platform/platform.h"
#include "platform/program_main.h"
#include "platform/sector_reads.h"

namespace getbaits {
namespace {

// Exit statuses: 0 whenever DISKENT.SEC was written. A settings file that
// cannot be read ends with the error report's 255.
constexpr int kWritten = 0;
constexpr int kUnreadable = 1;
constexpr int kNotFat = 2;
constexpr int kNoHomeDirectory = 3;
constexpr int kWriteFailed = 4;
// Said by the read past the host's libraries where the drive is no folder.
constexpr int kNoDirectFiles = -1;

constexpr std::size_t kSizeOffset = 28;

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

void NoClearing(platform::Services&) {}

// The baits from a drive the host keeps as a folder, through the host's
// reads that pass its libraries by.
int CaptureDirect(platform::Services& pc, platform::SectorReads& sectors, BaitEntries& entries) {
  for (std::size_t bait = 0; bait < kBaitCount; ++bait) {
    DirectoryEntry entry{};
    const platform::DosError opened =
        sectors.OpenDirectFile(host::settings.homeDir, host::settings.bait[bait].name, entry);
    if (opened == platform::kInvalidFunction && bait == 0) {
      return kNoDirectFiles;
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
    std::array<char, 512> buffer;
    while (left > 0) {
      const std::uint16_t asked =
          left < buffer.size() ? static_cast<std::uint16_t>(left) : buffer.size();
      const platform::DosResult<std::uint16_t> got = sectors.ReadDirectFile(buffer.data(), asked);
      if (!got.ok() || got.value == 0 || got.value > asked ||
          !image.Take(buffer.data(), got.value)) {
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

// Takes the entry of each bait the home directory holds as a file.
class BaitFinder final : public EntryVisitor {
 public:
  explicit BaitFinder(BaitEntries& entries) : entries_(entries) {
    for (std::size_t bait = 0; bait < kBaitCount; ++bait) {
      names_[bait] = EntryNameOf(host::settings.bait[bait].name);
    }
  }
  bool Visit(const DirectoryEntry& entry) override {
    if ((static_cast<std::uint8_t>(entry[11]) & kDirectoryAttribute) != 0) {
      return false;
    }
    for (std::size_t bait = 0; bait < kBaitCount; ++bait) {
      if (!found_[bait] && names_[bait] && HasName(entry, *names_[bait])) {
        entries_[bait] = entry;
        found_[bait] = true;
      }
    }
    return false;
  }
  bool Found(std::size_t bait) const { return found_[bait]; }

 private:
  BaitEntries& entries_;
  std::array<std::optional<std::array<char, 11>>, kBaitCount> names_{};
  std::array<bool, kBaitCount> found_{};
};

// The baits from the FAT volume of the home directory's drive.
int CaptureFromFat(platform::Services& pc, platform::SectorReads& sectors, BaitEntries& entries) {
  const std::optional<HomePath> home = ParseHomePath(host::settings.homeDir);
  if (!home) {
    return kNoHomeDirectory;
  }
  std::optional<FatVolume> volume;
  {
    std::vector<char> bootSector(kLargestSector);
    if (sectors.ReadLogicalSectors(home->drive, 0, 1, bootSector.data()) != platform::kNoError) {
      return kUnreadable;
    }
    volume = ParseBootSector(bootSector);
  }
  if (!volume) {
    return kNotFat;
  }
  FatReader reader(sectors, home->drive, *volume);
  FatReader::Directory directory = FatReader::kRoot;
  for (const std::array<char, 11>& name : home->names) {
    const Walk walk = reader.FindDirectory(directory, name, directory);
    if (walk != Walk::kDone) {
      return walk == Walk::kUnreadable ? kUnreadable : kNoHomeDirectory;
    }
  }
  BaitFinder finder(entries);
  if (const Walk walk = reader.ForEachEntry(directory, finder); walk != Walk::kDone) {
    return walk == Walk::kUnreadable ? kUnreadable : kNoHomeDirectory;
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

int CaptureBaits(platform::Services& pc, platform::SectorReads& sectors) {
  // An earlier capture must not stand for a read that fails now.
  if (!RemoveCaptures(pc)) {
    WriteLine(pc, "cannot remove an earlier capture");
    return kWriteFailed;
  }
  // What DOS still holds in its buffers would be missing from the sectors.
  sectors.FlushBuffers();
  host::ReadSettings(pc, NoClearing);

  BaitEntries entries{};
  int status = CaptureDirect(pc, sectors, entries);
  if (status == kNoDirectFiles) {
    status = CaptureFromFat(pc, sectors, entries);
  }
  if (status == kWritten && !WriteEntries(pc, entries)) {
    status = kWriteFailed;
  }
  if (status != kWritten) {
    static_cast<void>(RemoveCaptures(pc));  // at best; the status says none was written
  }
  switch (status) {
    case kWritten:
      WriteLine(pc, "bait entries written to DISKENT.SEC, their bytes to DISKIMGn.SEC");
      break;
    case kUnreadable:
      WriteLine(pc, "the home directory's drive cannot be read; no capture written");
      break;
    case kNotFat:
      WriteLine(pc, "the home directory's drive holds no FAT file system; no capture written");
      break;
    case kNoHomeDirectory:
      WriteLine(pc, "the home directory cannot be reached on its drive; no capture written");
      break;
    default:
      WriteLine(pc, "a capture file cannot be written; no capture written");
      break;
  }
  return status;
}

}  // namespace
}  // namespace getbaits

int ProgramMain(platform::Services& pc, platform::SectorReads& sectors) {
  return getbaits::CaptureBaits(pc, sectors);
}
