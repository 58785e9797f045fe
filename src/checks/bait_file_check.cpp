#include "checks/bait_file_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "checks/bait_companions.h"
#include "checks/boot_partition_check.h"
#include "checks/change_alert.h"
#include "checks/current_file.h"
#include "console/colours.h"
#include "console/console.h"
#include "console/screen_furniture.h"
#include "fingerprints/fingerprint_files.h"
#include "fingerprints/sector_capture.h"
#include "host/error_report.h"
#include "host/file_images.h"
#include "host/file_operations.h"
#include "host/settings_file.h"

namespace checks {

int unstartedBait = 0;
bool scratchBaitChanged = false;

namespace {

// Whether the bait file still matches its size, head slot and tail slot.
// Its whole length is compared first, so that a file grown by a multiple of
// 65,536 bytes is not taken for its front; only a file of its recorded size
// is read.
bool Unchanged(platform::Services& pc, std::string_view path, std::string_view headSlot,
               std::string_view tailSlot, std::int16_t size) {
  if (size < 0 || host::FileLength(pc, path) != static_cast<std::uint32_t>(size)) {
    return false;
  }
  // The read measures the file again: one changed since is still caught.
  const std::string live = host::ReadAll(pc, path);
  return fingerprints::HeadImage(live) == headSlot && fingerprints::TailImage(live) == tailSlot &&
         live.size() == static_cast<std::size_t>(size);
}

// Whether the home directory's drive is one whose boot sector is protected,
// C: (code 1) up to topDrive: its baits are then read past DOS as well. The
// boot-sector walk leaves topDrive at 0 and keeps where it started, so a
// normal run's checks take that, and a run without the walk topDrive.
bool HomeDriveProtected() {
  const auto code = static_cast<std::uint16_t>((host::settings.homeDir[0] & 0xDF) - 'C');
  return code < static_cast<std::uint16_t>(host::settings.topDrive | walkStart);
}

// A bait's capture of its bytes, its entry's digit set before each use.
char diskImage[] = "DISKIMG?.SEC";

// Whether bait entry as the disk holds it agrees with its fingerprints: its
// bytes with its whole image, and the attribute, time and date of its record
// in the entries captured with its entry slot, its size with the settings'
// size. No capture, or one of another length, never passes; a missing image
// compares as the empty one, whose record would then have to be a file's.
bool SameOnDisk(platform::Services& pc, std::string& entries, std::string_view slot, int entry,
                std::string_view image) {
  diskImage[fingerprints::kDiskImageDigit] = static_cast<char>('0' + entry);
  if (entries.size() != static_cast<std::size_t>(fingerprints::kDiskEntriesBytes) ||
      !host::SameWholeFiles(pc, std::string_view(diskImage, sizeof diskImage - 1), image)) {
    return false;
  }
  char* record = entries.data() + fingerprints::kDiskEntryBytes * (entry - 1);
  // The attribute byte beside the time and date, in the slot's order.
  record[21] = record[11];
  const auto size =
      static_cast<std::uint16_t>(host::settings.bait[static_cast<std::size_t>(entry - 1)].size);
  return std::string_view(record + 21, 5) == slot &&
         (static_cast<std::uint8_t>(record[28]) | static_cast<std::uint8_t>(record[29]) << 8) ==
             size &&
         (record[30] | record[31]) == 0;
}

}  // namespace

void CheckBaitFiles(platform::Services& pc, std::string_view label, Recheck beforeAllClear,
                    PastDos pastDosRead) {
  console::ClearScreen(pc);
  // The slot files are read before any bait file is.
  const std::string heads = host::ReadHead(pc, fingerprints::HomePath(fingerprints::kHeadSlotsFile),
                                           fingerprints::kSlotFileBytes);
  const std::string tails = host::ReadHead(pc, fingerprints::HomePath(fingerprints::kTailSlotsFile),
                                           fingerprints::kSlotFileBytes);
  const std::string entries = host::ReadHead(
      pc, fingerprints::HomePath(fingerprints::kEntrySlotsFile), fingerprints::kEntryFileBytes);
  console::SectionBanner(pc, label);
  const bool pastDos = pastDosRead == PastDos::kWhereProtected && HomeDriveProtected();
  std::string onDisk = pastDos ? fingerprints::CaptureBaitsOnDisk(pc) : std::string();
  for (int entry = 1; entry <= 5; ++entry) {
    const host::BaitEntry& bait = host::settings.bait[static_cast<std::size_t>(entry - 1)];
    currentFile = bait.name;
    std::string line;
    // Besides head, tail and size: the directory entry (attributes, date and
    // time), taken before the reads leave a missing file behind empty, and
    // every byte against the whole image, once the read for the head is let
    // go; then the bait as the disk holds it.
    const std::string path = fingerprints::HomePath(currentFile);
    const std::string image =
        fingerprints::HomePath(fingerprints::kBaitImages[static_cast<std::size_t>(entry - 1)]);
    const std::string_view entrySlot = fingerprints::EntrySlot(entries, entry);
    const bool sameEntry = host::DirectoryEntry(pc, path) == entrySlot;
    if (Unchanged(pc, path, fingerprints::Slot(heads, entry), fingerprints::Slot(tails, entry),
                  bait.size) &&
        sameEntry && CompanionOf(pc, currentFile).empty() &&
        host::SameWholeFiles(pc, path, image) &&
        (!pastDos || SameOnDisk(pc, onDisk, entrySlot, entry, image))) {
      line = currentFile + "                 OK \xFB";
      pc.ReportResult(label, currentFile, platform::Finding::kUnchanged);
    } else {
      CountChange(pc, kBaitFileChanged);
      line = "! ERROR " + currentFile + " CHANGED !";
      pc.ReportResult(label, currentFile, platform::Finding::kChanged);
    }
    console::CentreLine(pc, line, console::kBrightWhite, console::kBlack,
                        static_cast<std::int16_t>(4 + entry));
  }
  // No capture outlives the comparisons, whatever they found.
  if (pastDos) {
    host::DeleteFile(pc, fingerprints::kDiskCaptures);
  }
  if (scratchBaitChanged) {
    currentFile = host::kScratchBaitRenamed;
    CountChange(pc, kBaitFileChanged);
    console::CentreLine(pc, "! ERROR " + currentFile + " CHANGED !", console::kBrightWhite,
                        console::kBlack, 10);
    pc.ReportResult(label, currentFile, platform::Finding::kChanged);
  }
  if (changeCount != 0) {
    ReportChange(pc);
  }
  // Its change wins over a bait that did not start, as a bait's change does.
  if (beforeAllClear != nullptr) {
    beforeAllClear(pc);
  }
  if (unstartedBait != 0) {
    const host::BaitEntry& missed =
        host::settings.bait[static_cast<std::size_t>(unstartedBait - 1)];
    host::FailOn(pc, fingerprints::HomePath(missed.name), host::kIllegalFunctionCall);
  }
  ReportAllClear(pc);
  console::SetColours(pc, console::kBrightWhite, console::kBlack);
  console::Pause(pc, 1);
}

void ReportAllClear(platform::Services& pc) {
  console::DrawFrame(pc, console::kBrightWhite, console::kGreen, 11, 14, 50, 13, console::kGreen);
  console::CentreLine(pc, "ALL APPEARS TO BE OK \xFB", console::kBrightWhite, console::kGreen, 12);
}

}  // namespace checks
