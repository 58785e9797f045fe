// The entry of a program that reads no sector, the checker among them: its
// ProgramMain gets the services alone, and no sector read is linked into it.

#include "platform/dos/program_entry.h"

#include "platform/program_main.h"

namespace platform::dos {

void StartProgram() {
  DosServices services;
  RunProgram(services, [&] { return ProgramMain(services); });
}

}  // namespace platform::dos
