#pragma once

#include <string>

namespace checks {

// The name of the file under test, named in result lines and alerts.
extern std::string currentFile;

}  // namespace checks
