// A program on the POSIX start-up that an escaping exception ends while its
// terminal is raw: for tests of that end.

#include <stdexcept>

#include "platform/program_main.h"

int ProgramMain(platform::Services& pc) {
  pc.PutCell(0, 0, {'*', 0x07});
  // Drawing opens the terminal and puts it in raw mode.
  pc.WaitTicks(1);
  throw std::runtime_error("nobody catches this");
}
