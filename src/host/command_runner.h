#pragma once

// Running command lines through the command processor, and ending the run.

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace host {

// Whether RunCommand takes line: "/C ", the line and the carriage return
// after it must fit the 127 bytes of a program's command tail, so a line has
// at most 123 characters.
bool CommandLineFits(std::string_view line);

// Runs line with COMSPEC /C and waits for it; returns the exit code the
// command processor ended with (AH=4Dh), which is the command's own only
// where the command processor passes it on. A line that does not fit fails
// before anything runs.
std::uint8_t RunCommand(platform::Services& pc, std::string_view line);

// Ends the run with the low 8 bits of status; the screen stays as it is.
[[noreturn]] void ExitWith(platform::Services& pc, std::int16_t status);

}  // namespace host
