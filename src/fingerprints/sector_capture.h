#pragma once

// Capturing sectors through outside programs: DEBUG for a boot sector,
// GETPART.EXE for the partition table. The programs' outcomes are not
// examined; what they leave is, through ClearCapture and ReadCapture.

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
// logical sector 0, and deletes the script.
void CaptureBootSector(platform::Services& pc, std::string_view driveDigit,
                       std::string_view baseName);

// Runs homeDir\GETPART.EXE, which leaves PART.SEC in the home directory.
void CapturePartitionTable(platform::Services& pc);

// Removes the capture file an earlier capture left at path, so that only the
// coming capture can be read there; one that cannot be removed ends the run.
void ClearCapture(platform::Services& pc, std::string_view path);

// The first count bytes of the capture file at path, or none when the capture
// wrote nothing there. Nothing is created for a missing capture.
std::optional<std::string> ReadCapture(platform::Services& pc, std::string_view path,
                                       std::int16_t count);

}  // namespace fingerprints
