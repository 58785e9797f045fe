#pragma once

// Running a host program as a DOS child: it gets the tail as its argument,
// starts in the host folder of the current directory and is waited for.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform::posix {

struct ChildProgram {
  std::string hostPath;
  std::string_view tail;
  std::string workingDirectory;
  // The PC folder handed on in DOSPC; empty to hand on the caller's own.
  std::string pcRoot;
};

// Runs the program and waits for it; its exit code, or the DOS error of a
// refused start (kFileNotFound, kAccessDenied, kBadFormat, kInsufficientMemory).
// The child runs in a process group of its own, which an abnormal end of this
// program ends (see signal_ends.h), and has the terminal's foreground while
// it runs when this program had it.
DosResult<std::uint8_t> RunChildProgram(const ChildProgram& program);

}  // namespace platform::posix
