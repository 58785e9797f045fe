// The entry of a tool that reads sectors (DEBUG, GETPART, BWSETUP): its
// ProgramMain gets the DOS and BIOS sector reads beside the services.

#include "platform/dos/dos_disks.h"
#include "platform/dos/program_entry.h"
#include "platform/program_main.h"

namespace platform::dos {
namespace {

// Stateless, and made when the program is loaded: no code builds it.
constinit DosSectorReads sectorReads;

}  // namespace

void StartProgram() {
  DosServices services;
  RunProgram(services, [&] { return ProgramMain(services, sectorReads); });
}

}  // namespace platform::dos
