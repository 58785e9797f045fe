#pragma once

// Finding the program a command names, as the DOS command processor does.

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace command {

// The DOS path of the program name names: a name with a drive or a directory
// as given, then with .COM, then with .EXE; a bare name in the current
// directory, then in each directory of PATH, .COM before .EXE (only the name
// itself when it has an extension). None when no file is found.
std::optional<std::string> FindProgram(platform::Services& pc, std::string_view name);

}  // namespace command
