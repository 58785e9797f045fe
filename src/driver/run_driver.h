#pragma once

// The entry point: start-up, the switch and the order of each mode.

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace driver {

// Runs one whole mode chosen by the command tail; never returns.
[[noreturn]] void RunBaitWard(platform::Services& pc);

// The command tail without leading blanks, a to z upper-cased.
std::string SwitchText(std::string_view tail);

}  // namespace driver
