#pragma once

#include <string_view>

#include "platform/platform.h"

namespace checks {

// Compares the five bait files' heads, tails and lengths with their slots and
// settings sizes under a banner titled label; ends the run on a change.
void CheckBaitFiles(platform::Services& pc, std::string_view label);

// The green all-clear box over rows 11 to 13.
void ReportAllClear(platform::Services& pc);

}  // namespace checks
