#pragma once

#include "platform/platform.h"

namespace checks {

// Ends the run with the memory alert when the BIOS size differs from memoryKb,
// or when DOS's memory chain hides memory below it (memory_chain.h).
void CheckMemorySize(platform::Services& pc);

// The blinking red memory alert; ends the run with status 6.
[[noreturn]] void ReportMemoryChanged(platform::Services& pc);

}  // namespace checks
