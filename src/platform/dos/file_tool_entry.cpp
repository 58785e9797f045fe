// The entry of a tool that reads sectors and needs no more of DOS than its
// file calls (GETBAITS): its ProgramMain gets the sector reads beside the
// services of DosFileServices, which link none of the other calls' code.

#include "platform/dos/dos_disks.h"
#include "platform/dos/program_entry.h"
#include "platform/program_main.h"

namespace platform::dos {
namespace {

// Stateless, and made when the program is loaded: no code builds it.
constinit DosSectorReads sectorReads;

}  // namespace

void StartProgram() {
  DosFileServices services;
  RunProgram(services, [&] { return ProgramMain(services, sectorReads); });
}

}  // namespace platform::dos
