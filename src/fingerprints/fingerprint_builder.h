#pragma once

#include <string_view>

#include "platform/platform.h"

namespace fingerprints {

// Writes the fingerprints that selector names: "ALL", "BS" (boot sectors from
// topDrive down to C:, then the partition table), "PT", "CO" or "CH"; any
// other text does nothing. A boot-sector step leaves topDrive at 1.
void BuildFingerprints(platform::Services& pc, std::string_view selector);

// Whether the last partition-table capture found a partition table: a PC
// without a hard disk whose master boot record can be read has none.
bool PartitionTableFound(platform::Services& pc);

}  // namespace fingerprints
