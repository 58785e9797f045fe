#pragma once

#include "platform/platform.h"

namespace driver {

// Draws the help screen: the blue frame over rows 1 to 15 and its lines.
void ShowHelpScreen(platform::Services& pc);

}  // namespace driver
