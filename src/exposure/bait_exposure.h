#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace exposure {

// The exit code the package's bait programs end with: where the command
// processor passes a program's code on, it tells a bait that ran from one
// that never started.
inline constexpr std::uint8_t kBaitExitCode = 66;

// Runs the five bait programs, standard output to NUL, so that a resident
// virus gets its chance to infect them. A bait whose command ended with a
// code other than 0 and kBaitExitCode did not start, and neither did one
// that ended 0 while another ended kBaitExitCode: the first such is left in
// checks::unstartedBait for the check that follows. With every bait ended 0
// the host passes no codes on, and the exposure cannot tell.
void ExposeBaitFiles(platform::Services& pc);

}  // namespace exposure
