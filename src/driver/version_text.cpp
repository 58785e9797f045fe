#include "driver/version_text.h"

namespace driver {

// Empty until start-up sets them.
std::string_view versionText;
std::string_view dateText;

}  // namespace driver
