#pragma once

// The program's version and date texts, set at start-up.

#include <string_view>

namespace driver {

inline constexpr std::string_view kVersionText = " BaitWard \xFB Version 1.05a ";
inline constexpr std::string_view kDateText = " (14/12/94)";

// Shown by the help screen, the section banner and the missing-fingerprint warning.
extern std::string_view versionText;
extern std::string_view dateText;

}  // namespace driver
