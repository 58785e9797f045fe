#pragma once

#include "platform/platform.h"

namespace driver {

// Clears the screen and draws the help screen: the blue frame over rows 1
// to 15 and its lines. The cursor is left below the last line.
void ShowHelpScreen(platform::Services& pc);

}  // namespace driver
