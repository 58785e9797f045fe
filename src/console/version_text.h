#pragma once

// The program's version and date texts as the screens show them. Empty until
// the driver sets them at start-up.

#include <string_view>

namespace console {

// Shown by the help screen, the section banner and the missing-fingerprint warning.
extern std::string_view versionText;
extern std::string_view dateText;

}  // namespace console
