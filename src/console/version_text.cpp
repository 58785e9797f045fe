#include "console/version_text.h"

namespace console {

std::string_view versionText;
std::string_view dateText;

}  // namespace console
