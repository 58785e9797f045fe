#include "checks/current_file.h"

namespace checks {

std::string currentFile;

}  // namespace checks
