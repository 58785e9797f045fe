// The entry of a program that reads no sector, the checker among them: its
// ProgramMain gets the PC's services alone.

#include "platform/posix/posix_services.h"
#include "platform/posix/program_start.h"
#include "platform/program_main.h"

namespace platform::posix {

int EnterProgram(PosixServices& pc) {
  return ProgramMain(pc);
}

}  // namespace platform::posix
