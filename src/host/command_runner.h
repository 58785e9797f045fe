#pragma once

// Running command lines through the command processor, and ending the run.

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace host {

// Runs line (at most 124 characters) with COMSPEC /C and waits for it; what
// the command did is not examined.
void RunCommand(platform::Services& pc, std::string_view line);

// Ends the run with the low 8 bits of status; the screen stays as it is.
[[noreturn]] void ExitWith(platform::Services& pc, std::int16_t status);

}  // namespace host
