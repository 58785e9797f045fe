#pragma once

#include <string_view>

#include "platform/platform.h"

namespace checks {

// The bait entry, 1 to 5, that the exposure could not start; 0 while every
// bait ran. A check that finds no change then ends with the error report
// naming that bait, never the all clear: a bait that did not run was not
// exposed. A change it finds still wins, with its own alert.
extern int unstartedBait;

// A further check run once the baits passed, before the all clear is drawn:
// it returns only when it found nothing.
using Recheck = void (*)(platform::Services& pc);

// Whether the scratch bait the exposure wrote read back changed; the check
// that follows shows its line on row 10 and counts it as a bait change.
extern bool scratchBaitChanged;

// Whether a bait check also reads the baits past DOS where the home drive is
// protected. A normal run leaves that to its check after the exposure, which
// sees every change the one before it would: the tool's load alone costs a
// slow PC more than a second run of it is worth.
enum class PastDos : bool { kSkipped, kWhereProtected };

// Compares the five bait files' heads, tails and lengths with their slots and
// settings sizes, and looks for companions, under a banner titled label; on a
// protected home drive, unless pastDos says not, also each bait as the disk
// holds it (GETBAITS.EXE, read past DOS). Ends the run on a change.
// beforeAllClear, if given, runs once they all passed.
void CheckBaitFiles(platform::Services& pc, std::string_view label,
                    Recheck beforeAllClear = nullptr, PastDos pastDos = PastDos::kWhereProtected);

// The green all-clear box over rows 11 to 13.
void ReportAllClear(platform::Services& pc);

}  // namespace checks
