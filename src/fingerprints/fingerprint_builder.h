#pragma once

#include <string_view>

#include "platform/platform.h"

namespace fingerprints {

// Writes the fingerprints that selector names: "ALL", "BS" (boot sectors from
// topDrive down to C:, then the partition table), "PT", "CO" or "CH" (the
// program heads), "CI" or "OI" (the programs whole), "BI" (the baits whole
// and their directory entries); any other text does nothing. A boot-sector step leaves topDrive
// at 1. Each capture is removed once copied; one that a capture did not leave ends the run with the
// error report naming it.
void BuildFingerprints(platform::Services& pc, std::string_view selector);

// Whether PART.CHK holds a partition table to compare. A fingerprint made
// where the BIOS reports no hard disk is empty: the PC has none to protect.
bool PartitionTableProtected(platform::Services& pc);

}  // namespace fingerprints
