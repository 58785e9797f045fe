#pragma once

// Running a host program as a DOS child: it gets the tail as its argument,
// starts in the host folder of the current directory and is waited for. Both
// are handed over as descriptors opened where they were checked, so that
// nothing swapped in under their names since is started or entered.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform::posix {

struct ChildProgram {
  // The program file, opened (O_PATH will do); it is started from this
  // descriptor, a script through /dev/fd as its interpreter reads it.
  int program = -1;
  // The name it is started under, its argv[0].
  std::string hostPath;
  std::string_view tail;
  // The folder it starts in, opened (O_PATH will do).
  int workingDirectory = -1;
  // The PC folder handed on in DOSPC; empty to hand on the caller's own.
  std::string pcRoot;
};

// Runs the program and waits for it; its exit code, or the DOS error of a
// refused start (kFileNotFound, kAccessDenied, kBadFormat, kInsufficientMemory).
// The child runs in a process group of its own, which an abnormal end of this
// program ends (see signal_ends.h), and has the terminal's foreground while
// it runs when this program had it. It dies with this program, also when
// that is killed outright (SIGKILL).
DosResult<std::uint8_t> RunChildProgram(const ChildProgram& program);

}  // namespace platform::posix
