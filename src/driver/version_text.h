#pragma once

// The program's version and date, which the driver sets into the console's
// texts at start-up.

#include <string_view>

#include "console/version_text.h"

namespace driver {

inline constexpr std::string_view kVersionText = " BaitWard \xFB Version 1.05a ";
inline constexpr std::string_view kDateText = " (14/12/94)";

// Set from the two above at start-up; kept with the console, whose screens show them.
using console::dateText;
using console::versionText;

}  // namespace driver
