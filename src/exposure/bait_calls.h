#pragma once

#include <string_view>

#include "platform/platform.h"

namespace exposure {

// Passes a bait through the DOS calls a resident infector strikes on besides
// the start of a program, in this order: find-first and find-next on its
// path; find-first and find-next through a file control block on its name
// (when the name holds no directory); get of its attributes and set to the
// same value; open for reading, get of its date and time, close; extended
// open for reading and close. What the calls answer is not examined, and
// nothing of the bait is changed: the check after the exposure compares it.
// extendedOpen is cleared when DOS answers that it lacks the extended open,
// so that later baits skip it.
void PassThroughCalls(platform::Services& pc, std::string_view name, bool& extendedOpen);

}  // namespace exposure
