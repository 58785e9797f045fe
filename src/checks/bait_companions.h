#pragma once

// Companions: a program beside a bait with the bait's base name and another
// program extension. DOS runs a .COM before an .EXE and either before a
// .BAT of one name, so a companion can be run in a bait's place; a virus
// that plants one has changed what the bait's name runs.

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace checks {

// The path of a companion of the bait named baitName in the home directory
// (hidden and system files included), or "" when there is none. The name of
// any of the five bait entries is never a companion.
std::string CompanionOf(platform::Services& pc, std::string_view baitName);

// Ends the run with the error report naming the first companion of the five
// baits found, if any.
void RefuseCompanions(platform::Services& pc);

}  // namespace checks
