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
namespace {

constexpr std::int16_t kBootRow = 5;
constexpr std::int16_t kPartitionRow = 6;
constexpr std::string_view kTitle = "Checking BOOT Sector and PARTITION Table ...";

// " C:" for drive digit "2": the debugger counts A: as 0.
std::string DriveLabel(std::string_view driveDigit) {
  std::string label = " ";
  label += static_cast<char>('A' + (driveDigit[0] - '0'));
  label += ':';
  return label;
}

// Captures one drive and shows its line on row 5, over the line of the drive
// before it. Only a whole sector captured now passes: a drive the debugger
// could not read is reported as changed, whatever its fingerprint holds.
void CompareDrive(platform::Services& pc, const fingerprints::DriveFiles& drive) {
  // Bare names: the current directory is the home directory.
  const std::string capture = fingerprints::CaptureName(drive);
  fingerprints::ClearCapture(pc, capture);
  fingerprints::CaptureBootSector(pc, drive.driveDigit, drive.baseName);
  const std::optional<std::string> live =
      fingerprints::TakeCapture(pc, capture, fingerprints::kBootSectorBytes);
  const std::string stored =
      host::ReadHead(pc, fingerprints::FingerprintName(drive), fingerprints::kBootSectorBytes);
  const std::string label = DriveLabel(drive.driveDigit);
  std::string line;
  if (!live || live->size() != fingerprints::kBootSectorBytes || *live != stored) {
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
void ComparePartitionTable(platform::Services& pc) {
  fingerprints::ClearCapture(pc, fingerprints::kPartitionCapture);
  fingerprints::CapturePartitionTable(pc);
  const std::optional<std::string> live =
      fingerprints::TakeCapture(pc, fingerprints::kPartitionCapture, fingerprints::kPartitionBytes);
  const std::string stored =
      host::ReadHead(pc, fingerprints::kPartitionFingerprint, fingerprints::kPartitionBytes);
  std::string_view line = "PARTITION TABLE             OK \xFB";
  platform::Finding finding = platform::Finding::kUnchanged;
  if (!live || *live != stored) {
    CountChange(pc, kPartitionTableChanged);
    line = "! ERROR PARTITION TABLE CHANGED !";
    finding = platform::Finding::kChanged;
  }
  pc.ReportResult(kTitle, "PARTITION TABLE", finding);
  console::CentreLine(pc, line, console::kBrightWhite, console::kBlack, kPartitionRow);
}

}  // namespace

void CheckBootAndPartition(platform::Services& pc) {
  console::ClearScreen(pc);
  console::SectionBanner(pc, kTitle);
  // topDrive is the walk's cursor; 0 names no drive. The settings reader lets
  // nothing outside 0 to 4 through, and such a value would compare none.
  std::int16_t& topDrive = host::settings.topDrive;
  while (const fingerprints::DriveFiles* drive = fingerprints::DriveForCode(topDrive)) {
    CompareDrive(pc, *drive);
    topDrive = static_cast<std::int16_t>(drive->code - 1);
  }
  topDrive = 0;
  ComparePartitionTable(pc);
  if (changeCount != 0) {
    ReportChange(pc);
  }
  console::Pause(pc, 1);
}

}  // namespace checks
