#pragma once

#include "platform/platform.h"

namespace checks {

// Captures and compares each boot sector from topDrive down to C:, then the
// partition table; leaves topDrive at 0. Ends the run when anything differs.
void CheckBootAndPartition(platform::Services& pc);

}  // namespace checks
