#include "fingerprints/fingerprint_builder.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "fingerprints/fingerprint_files.h"
#include "fingerprints/sector_capture.h"
#include "host/error_report.h"
#include "host/file_images.h"
#include "host/file_operations.h"
#include "host/settings_file.h"

namespace fingerprints {
namespace {

// Copies the first count bytes of a source over the start of a fingerprint
// file; an empty source leaves the fingerprint as it was.
void CopyHead(platform::Services& pc, std::string_view source, std::int16_t count,
              std::string_view fingerprint) {
  const std::string image = host::ReadHead(pc, source, count);
  host::WriteAt(pc, fingerprint, 1, image);
}

// Copies what a capture made now left at capture over the start of a
// fingerprint file, and removes the capture. A capture that left no file (or
// a boot sector shorter than a sector) was not made: the run ends, naming
// the capture, rather than keep a fingerprint of nothing that would pass. An
// empty partition capture, the tool's word that the BIOS reports no hard
// disk, writes nothing.
void CopyCapture(platform::Services& pc, std::string_view capture, std::int16_t count,
                 std::string_view fingerprint, std::int16_t leastBytes) {
  const std::optional<std::string> image = TakeCapture(pc, capture, count);
  if (!image) {
    host::FailOn(pc, capture, host::kFileNotFound);
  }
  if (image->size() < static_cast<std::size_t>(leastBytes)) {
    host::FailOn(pc, capture, host::kInputPastEndOfFile);
  }
  host::WriteAt(pc, fingerprint, 1, *image);
}

void CaptureDrive(platform::Services& pc, const DriveFiles& drive) {
  const std::string capture = HomePath(CaptureName(drive));
  ClearCapture(pc, capture);
  CaptureBootSector(pc, drive.driveDigit, drive.baseName);
  CopyCapture(pc, capture, kBootSectorBytes, HomePath(FingerprintName(drive)), kBootSectorBytes);
}

void PartitionTableStep(platform::Services& pc) {
  const std::string capture = HomePath(kPartitionCapture);
  ClearCapture(pc, capture);
  CapturePartitionTable(pc);
  CopyCapture(pc, capture, kPartitionBytes, HomePath(kPartitionFingerprint), 0);
}

// Walks topDrive down to C:, one capture per drive, and leaves it at 1; a
// value that names no drive captures nothing and stays as it is.
void BootSectorStep(platform::Services& pc) {
  std::int16_t& topDrive = host::settings.topDrive;
  for (const DriveFiles& drive : kDrives) {
    if (topDrive == drive.code) {
      CaptureDrive(pc, drive);
      if (topDrive > 1) {
        topDrive = static_cast<std::int16_t>(topDrive - 1);
      }
    }
  }
  PartitionTableStep(pc);
}

// The five slots in entry order, each at its own position; an empty image
// leaves its slot as it was.
void WriteSlots(platform::Services& pc, std::string_view path,
                const std::array<std::string, 5>& images) {
  for (std::size_t entry = 0; entry < images.size(); ++entry) {
    host::WriteAt(pc, path, 1 + kSlotBytes * static_cast<std::int32_t>(entry), images[entry]);
  }
}

void CommandProcessorStep(platform::Services& pc) {
  CopyHead(pc, ShellPath(kShellName), kProgramHeadBytes, HomePath(kShellFingerprint));
}

void OwnExecutableStep(platform::Services& pc) {
  CopyHead(pc, HomePath(kOwnName), kProgramHeadBytes, HomePath(kOwnFingerprint));
}

// Copies a source whole over its image file in the home directory.
void CopyImage(platform::Services& pc, const std::string& source, std::string_view image) {
  host::CopyWholeFile(pc, source, HomePath(image));
}

void ShellImageStep(platform::Services& pc) {
  CopyImage(pc, ShellPath(kShellName), kShellImage);
}

void OwnImageStep(platform::Services& pc) {
  CopyImage(pc, HomePath(kOwnName), kOwnImage);
}

// Each bait copied whole, and its directory entry written into its slot. A
// bait that is missing is left behind empty, as the reads leave it, and its
// entry is that empty file's.
void BaitImageStep(platform::Services& pc) {
  for (std::size_t entry = 0; entry < kBaitImages.size(); ++entry) {
    const std::string path = HomePath(host::settings.bait[entry].name);
    CopyImage(pc, path, kBaitImages[entry]);
    host::WriteAt(pc, HomePath(kEntrySlotsFile),
                  1 + kEntrySlotBytes * static_cast<std::int32_t>(entry),
                  host::DirectoryEntry(pc, path));
  }
}

// Every bait file is read before either slot file is touched, so a bait
// file that cannot be read leaves both slot files as they were. Only one
// whole bait file is held at a time: the 16-bit build has little room. A
// bait longer than a byte string is refused by its whole length, 65,536
// bytes and more too: the whole-file read would fingerprint a prefix of it.
void BaitStep(platform::Services& pc) {
  std::array<std::string, 5> heads;
  std::array<std::string, 5> tails;
  for (std::size_t entry = 0; entry < heads.size(); ++entry) {
    const std::string path = HomePath(host::settings.bait[entry].name);
    if (host::FileLength(pc, path) > std::numeric_limits<std::int16_t>::max()) {
      host::FailOn(pc, path, host::kIllegalFunctionCall);
    }
    const std::string file = host::ReadAll(pc, path);
    heads[entry] = HeadImage(file);
    tails[entry] = TailImage(file);
  }
  WriteSlots(pc, HomePath(kHeadSlotsFile), heads);
  WriteSlots(pc, HomePath(kTailSlotsFile), tails);
}

}  // namespace

bool PartitionTableProtected(platform::Services& pc) {
  return !host::ReadHead(pc, HomePath(kPartitionFingerprint), kPartitionBytes).empty();
}

void BuildFingerprints(platform::Services& pc, std::string_view selector) {
  struct Piece {
    std::string_view selector;  // empty: run by "ALL" only
    void (*step)(platform::Services&);
  };
  // "ALL" runs every step, in this order.
  static constexpr Piece kPieces[] = {
      {"BS", BootSectorStep}, {"PT", PartitionTableStep}, {"CO", CommandProcessorStep},
      {"CI", ShellImageStep}, {"CH", OwnExecutableStep},  {"OI", OwnImageStep},
      {"", BaitStep},         {"BI", BaitImageStep},
  };
  const bool all = selector == "ALL";
  for (const Piece& piece : kPieces) {
    if (all || (!piece.selector.empty() && piece.selector == selector)) {
      piece.step(pc);
    }
  }
}

}  // namespace fingerprints
