#pragma once

// Capturing sectors through outside programs: DEBUG for a boot sector,
// GETPART.EXE for the partition table, GETBAITS.EXE for the baits as the
// disk holds them. A program that is not where the run
// looks for it ends the run before anything runs; what a program that ran
// did is not examined, only what it left, through ClearCapture and
// TakeCapture.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace fingerprints {

// The six lines of GETBOOT.SCR for one drive.
std::vector<std::string> BootScriptLines(std::string_view driveDigit, std::string_view baseName);

// Writes GETBOOT.SCR, runs DEBUG on it so that baseName.SEC holds the drive's
// logical sector 0, and deletes the script. A debugger that the command
// processor would not find ("File not found", naming DEBUG) ends the run
// before the script is written.
void CaptureBootSector(platform::Services& pc, std::string_view driveDigit,
                       std::string_view baseName);

// Runs homeDir\GETPART.EXE, which leaves PART.SEC in the home directory: the
// master boot record, or no bytes at all where the BIOS reports no hard
// disk; no PART.SEC when it could not read one. A GETPART.EXE missing from
// the home directory ends the run before anything runs ("File not found").
void CapturePartitionTable(platform::Services& pc);

// Removes the captures an earlier run left (kDiskCaptures), writes the
// baits' full paths to DISKLIST.SEC, then runs homeDir\GETBAITS.EXE, which
// reads their drive past DOS and leaves DISKENT.SEC, each bait's directory
// entry, and DISKIMG1.SEC to DISKIMG5.SEC, each bait's bytes; nothing at all
// when it could not read the drive. Gives the first 161 bytes of
// DISKENT.SEC, none where there was none; the captures and the list are left
// for the caller to compare and remove (kDiskCaptures). A GETBAITS.EXE
// missing from the home directory ends the run before anything runs ("File
// not found").
std::string CaptureBaitsOnDisk(platform::Services& pc);

// Removes the capture file an earlier capture left at path, so that only the
// coming capture can be read there; one that cannot be removed ends the run.
void ClearCapture(platform::Services& pc, std::string_view path);

// The first count bytes of the capture file at path (maybe none), or nothing
// when the capture left no file there. The file is removed once read, so
// that no capture outlives the comparison or copy it was made for; nothing
// is created for a missing capture.
std::optional<std::string> TakeCapture(platform::Services& pc, std::string_view path,
                                       std::int16_t count);

}  // namespace fingerprints
