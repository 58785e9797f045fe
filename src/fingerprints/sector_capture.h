#pragma once

// Capturing sectors through outside programs: DEBUG for a boot sector,
// GETPART.EXE for the partition table. Outcomes are not examined.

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

}  // namespace fingerprints
