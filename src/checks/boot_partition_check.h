#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace checks {

// The topDrive the boot-sector walk started from, which it leaves at 0; the
// check after the exposure walks from it again. 0 until the walk ran.
extern std::int16_t walkStart;

// Captures and compares each boot sector from topDrive down to C:, then the
// partition table; leaves topDrive at 0. Ends the run when anything differs.
void CheckBootAndPartition(platform::Services& pc);

// Captures and compares the drives of CheckBootAndPartition's walk and the
// partition table once more, after the exposure, behind the screen shown:
// nothing is drawn while all are unchanged, and the cursor stays. A change shows the check's
// own screen, lines and alert, and ends the run.
void CheckSectorsAgain(platform::Services& pc);

}  // namespace checks
