#include "platform/posix/command_tail.h"

namespace platform::posix {

std::string CommandTailFromArguments(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    tail += ' ';
    tail += argv[i];
  }
  return tail;
}

std::optional<std::string> ArgumentForCommandTail(std::string_view tail) {
  if (tail.empty()) {
    return std::nullopt;
  }
  if (tail.front() == ' ') {
    tail.remove_prefix(1);
  }
  return std::string(tail);
}

}  // namespace platform::posix
