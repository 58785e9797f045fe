#pragma once

#include "platform/platform.h"

namespace checks {

// Compares the heads of COMMAND.COM and BAITWARD.EXE with their fingerprints.
void CheckProgramFiles(platform::Services& pc);

// The red alert for a COMMAND.COM that is not in shellDir; ends the run.
[[noreturn]] void ReportMissingShell(platform::Services& pc);

}  // namespace checks
