// The checker's start on the POSIX host, where several programs may use one
// PC at once: a run holds the PC for itself from start to end, and a PC
// whose sectors the captures cannot read is refused before anything runs.
// It sits above the driver, as the checker's entry does, and so reaches
// both the error report and the platform.

#include "host/error_report.h"
#include "platform/posix/program_start.h"
#include "platform/posix/run_lock.h"
#include "platform/program_main.h"

namespace platform::posix {

bool RefusesUnreadableSectorSources() {
  return true;
}

// The lock stays held until the process ends: the run never returns here,
// and the descriptor is closed on exec, so no program the run starts keeps it.
int PosixProgramMain(PosixServices& pc) {
  RunLock lock = RunLock::Take(RunLockFolder(pc.Config()), kRunLockWaitNanoseconds);
  if (!lock.Held()) {
    host::Fail(pc, host::kPermissionDenied);
  }
  return ProgramMain(pc);
}

}  // namespace platform::posix
