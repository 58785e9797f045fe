#pragma once

#include <string_view>

#include "platform/platform.h"

namespace fingerprints {

// Writes the fingerprints that selector names: "ALL", "BS" (boot sectors from
// topDrive down to C:, then the partition table), "PT", "CO" or "CH"; any
// other text does nothing. A boot-sector step leaves topDrive at 1.
void BuildFingerprints(platform::Services& pc, std::string_view selector);

}  // namespace fingerprints
