#pragma once

#include "platform/platform.h"

namespace exposure {

// Runs the five bait programs, standard output to NUL, so that a resident
// virus gets its chance to infect them; checks nothing.
void ExposeBaitFiles(platform::Services& pc);

}  // namespace exposure
