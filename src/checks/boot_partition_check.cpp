#include "checks/boot_partition_check.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The walk's start and the colours of the check before the exposure: the
// check after it walks the same drives and, on a change, shows the same
// screen.
std::int16_t walkStart = 0;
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
  } else {
    line = "BOOT SECTOR" + label + "              OK \xFB";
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
  if (!matches) {
    CountChange(pc, kPartitionTableChanged);
    line = "! ERROR PARTITION TABLE CHANGED !";
  }
  console::CentreLine(pc, line, console::kBrightWhite, console::kBlack, kPartitionRow);
}

void ShowBanner(platform::Services& pc) {
  console::ClearScreen(pc);
  console::SectionBanner(pc, "Checking BOOT Sector and PARTITION Table ...");
}

// What the screen shows, cell by cell, so that programs run behind it
// (a command processor that moves the cursor or writes) leave no trace.
std::vector<platform::Cell> ScreenCells(platform::Services& pc) {
  std::vector<platform::Cell> cells;
  cells.reserve(platform::kScreenRows * platform::kScreenColumns);
  for (int row = 0; row < platform::kScreenRows; ++row) {
    for (int column = 0; column < platform::kScreenColumns; ++column) {
      cells.push_back(pc.GetCell(row, column));
    }
  }
  return cells;
}

// Puts back only the cells that differ, and the cursor where the console
// left it.
void RestoreScreen(platform::Services& pc, const std::vector<platform::Cell>& cells) {
  std::size_t index = 0;
  for (int row = 0; row < platform::kScreenRows; ++row) {
    for (int column = 0; column < platform::kScreenColumns; ++column, ++index) {
      const platform::Cell shown = pc.GetCell(row, column);
      if (shown.character != cells[index].character || shown.attribute != cells[index].attribute) {
        pc.PutCell(row, column, cells[index]);
      }
    }
  }
  console::MoveCursor(pc, console::state.row, console::state.column);
}

}  // namespace

void CheckBootAndPartition(platform::Services& pc) {
  firstColours = console::state;
  ShowBanner(pc);
  // topDrive is the walk's cursor; 0 names no drive. The settings reader lets
  // nothing outside 0 to 4 through, and such a value would compare none.
  std::int16_t& topDrive = host::settings.topDrive;
  walkStart = topDrive;
  while (const fingerprints::DriveFiles* drive = fingerprints::DriveForCode(topDrive)) {
    ShowDrive(pc, *drive, BootSectorMatches(pc, *drive));
    topDrive = static_cast<std::int16_t>(drive->code - 1);
  }
  topDrive = 0;
  ShowPartitionTable(pc, PartitionTableMatches(pc));
  if (changeCount != 0) {
    ReportChange(pc);
  }
  console::Pause(pc, 1);
}

void CheckSectorsAgain(platform::Services& pc) {
  const std::vector<platform::Cell> screen = ScreenCells(pc);
  std::array<bool, fingerprints::kDrives.size()> bootMatches{};
  bool allMatch = true;
  std::size_t walked = 0;
  for (const fingerprints::DriveFiles* drive = fingerprints::DriveForCode(walkStart);
       drive != nullptr; drive = fingerprints::DriveForCode(drive->code - 1)) {
    bootMatches[walked] = BootSectorMatches(pc, *drive);
    allMatch = allMatch && bootMatches[walked];
    ++walked;
  }
  const bool partitionMatches = PartitionTableMatches(pc);
  if (allMatch && partitionMatches) {
    RestoreScreen(pc, screen);
    return;
  }
  // The screen of the check before the exposure, line by line in its order.
  console::SetColours(pc, firstColours.foreground, firstColours.background);
  ShowBanner(pc);
  walked = 0;
  for (const fingerprints::DriveFiles* drive = fingerprints::DriveForCode(walkStart);
       drive != nullptr; drive = fingerprints::DriveForCode(drive->code - 1)) {
    ShowDrive(pc, *drive, bootMatches[walked++]);
  }
  ShowPartitionTable(pc, partitionMatches);
  ReportChange(pc);
}

}  // namespace checks
