// The entry of a tool that reads sectors (DEBUG, GETPART, BWSETUP): its
// ProgramMain gets the sector reads of the PC's sector and disk sources
// beside the PC's services.

#include "platform/posix/disk_sectors.h"
#include "platform/posix/posix_services.h"
#include "platform/posix/program_start.h"
#include "platform/program_main.h"

namespace platform::posix {

int EnterProgram(PosixServices& pc) {
  PosixSectorReads sectors(pc.Config());
  return ProgramMain(pc, sectors);
}

}  // namespace platform::posix
