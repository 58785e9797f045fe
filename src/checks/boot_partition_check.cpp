#include "checks/boot_partition_check.h"

#include <optional>
#include <string>
#include <string_view>

#include "checks/change_alert.h"
#include "console/colours.h"
#include "console/console.h"
#include "console/screen_furniture.h"
#include "fingerprints/fingerprint_files.h"
#include "fingerprints/sector_capture.h"
#include "host/file_operations.h"
#include "host/settings_file.h"

namespace checks {

std::int16_t walkStart = 0;

namespace {

constexpr std::int16_t kBootRow = 5;
constexpr std::int16_t kPartitionRow = 6;
constexpr std::string_view kTitle = "Checking BOOT Sector and PARTITION Table ...";

// The colours of the check before the exposure: the check after it walks
// the same drives and, on a change, shows the same screen.
console::ConsoleState firstColours;

// " C:" for drive digit "2": the debugger counts A: as 0.
std::string DriveLabel(std::string_view driveDigit) {
  std::string label = " ";
  label += static_cast<char>('A' + (driveDigit[0] - '0'));
  label += ':';
  return label;
}

// Captures one drive and compares it with its fingerprint. Only a whole
// sector captured now passes: a drive the debugger could not read differs,
// whatever its fingerprint holds.
bool BootSectorMatches(platform::Services& pc, const fingerprints::DriveFiles& drive) {
  // Bare names: the current directory is the home directory.
  const std::string capture = fingerprints::CaptureName(drive);
  fingerprints::ClearCapture(pc, capture);
  fingerprints::CaptureBootSector(pc, drive.driveDigit, drive.baseName);
  const std::optional<std::string> live =
      fingerprints::TakeCapture(pc, capture, fingerprints::kBootSectorBytes);
  const std::string stored =
      host::ReadHead(pc, fingerprints::FingerprintName(drive), fingerprints::kBootSectorBytes);
  return live && live->size() == fingerprints::kBootSectorBytes && *live == stored;
}

// The drive's line on row 5, over the line of the drive before it.
void ShowDrive(platform::Services& pc, const fingerprints::DriveFiles& drive, bool matches) {
  const std::string label = DriveLabel(drive.driveDigit);
  std::string line;
  if (!matches) {
    CountChange(pc, kBootSectorChanged);
    line = "! ERROR BOOT SECTOR " + label + "  CHANGED !";
    pc.ReportResult(kTitle, "BOOT SECTOR" + label, platform::Finding::kChanged);
  } else {
    line = "BOOT SECTOR" + label + "              OK \xFB";
    pc.ReportResult(kTitle, "BOOT SECTOR" + label, platform::Finding::kUnchanged);
  }
  console::CentreLine(pc, line, console::kBrightWhite, console::kBlack, kBootRow);
}

// A partition tool that left no capture did not read the table: that never
// passes. An empty capture says the BIOS reports no hard disk, and passes
// only while the fingerprint is empty too: none was found when it was made.
bool PartitionTableMatches(platform::Services& pc) {
  fingerprints::ClearCapture(pc, fingerprints::kPartitionCapture);
  fingerprints::CapturePartitionTable(pc);
  const std::optional<std::string> live =
      fingerprints::TakeCapture(pc, fingerprints::kPartitionCapture, fingerprints::kPartitionBytes);
  const std::string stored =
      host::ReadHead(pc, fingerprints::kPartitionFingerprint, fingerprints::kPartitionBytes);
  return live && *live == stored;
}

void ShowPartitionTable(platform::Services& pc, bool matches) {
  std::string_view line = "PARTITION TABLE             OK \xFB";
  platform::Finding finding = platform::Finding::kUnchanged;
  if (!matches) {
    CountChange(pc, kPartitionTableChanged);
    line = "! ERROR PARTITION TABLE CHANGED !";
    finding = platform::Finding::kChanged;
  }
  pc.ReportResult(kTitle, "PARTITION TABLE", finding);
  console::CentreLine(pc, line, console::kBrightWhite, console::kBlack, kPartitionRow);
}

void ShowBanner(platform::Services& pc) {
  console::ClearScreen(pc);
  console::SectionBanner(pc, kTitle);
}

// One walk over the drives from walkStart, then the partition table; bit n
// of the result stands for the nth drive, the bit after the drives for the
// table, set for each that differs. With capture each is captured and
// compared, otherwise the bits of changed are taken; with show each line is
// shown as soon as it is known.
unsigned Walk(platform::Services& pc, bool capture, bool show, unsigned changed) {
  unsigned bit = 1;
  for (const fingerprints::DriveFiles* drive = fingerprints::DriveForCode(walkStart);
       drive != nullptr; drive = fingerprints::DriveForCode(drive->code - 1), bit <<= 1) {
    if (capture && !BootSectorMatches(pc, *drive)) {
      changed |= bit;
    }
    if (show) {
      ShowDrive(pc, *drive, (changed & bit) == 0);
    }
  }
  if (capture && !PartitionTableMatches(pc)) {
    changed |= bit;
  }
  if (show) {
    ShowPartitionTable(pc, (changed & bit) == 0);
  }
  return changed;
}

}  // namespace

void CheckBootAndPartition(platform::Services& pc) {
  firstColours = console::state;
  ShowBanner(pc);
  // topDrive is the walk's cursor, left at 0; 0 names no drive. The settings
  // reader lets nothing outside 0 to 4 through, and such a value would
  // compare none.
  walkStart = host::settings.topDrive;
  Walk(pc, true, true, 0);
  host::settings.topDrive = 0;
  if (changeCount != 0) {
    ReportChange(pc);
  }
  console::Pause(pc, 1);
}

void CheckSectorsAgain(platform::Services& pc) {
  const unsigned changed = Walk(pc, true, false, 0);
  if (changed == 0) {
    // The programs only write files, but a command processor may move the
    // cursor: it goes back to where the screen left it.
    console::MoveCursor(pc, console::state.row, console::state.column);
    return;
  }
  // The screen of the check before the exposure, line by line in its order.
  console::SetColours(pc, firstColours.foreground, firstColours.background);
  ShowBanner(pc);
  Walk(pc, false, true, changed);
  ReportChange(pc);
}

}  // namespace checks
