// DEBUG: the debugger commands that sector capture relies on, reading
// logical sectors of a drive into a work area and writing them to a file.

#include "debug/debug_session.h"
#include "platform/program_main.h"

int ProgramMain(platform::Services& pc, platform::SectorReads& sectors) {
  debug::DebugSession session(pc, sectors);
  session.Run();
  return 0;
}
