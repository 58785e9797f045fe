#pragma once

// The command tail of a POSIX program: "" without arguments, else a blank
// and the arguments joined by blanks; a tail handed to a child becomes one
// argument, less its leading blank, so tails survive the round trip.

#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

// The tail of a program started with these arguments (argv[0] is skipped).
std::string CommandTailFromArguments(int argc, const char* const* argv);

// The single argument that carries a tail to a child; none for an empty tail.
std::optional<std::string> ArgumentForCommandTail(std::string_view tail);

}  // namespace platform::posix
