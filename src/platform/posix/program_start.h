#pragma once

// What the POSIX start-up does for one program besides building its PC and
// calling ProgramMain. The start-up gives every program the defaults; a
// program that needs more on this host defines both hooks in a source built
// only into its POSIX program, as the checker does in checker_start.cpp.

#include "platform/posix/posix_services.h"

namespace platform::posix {

// Whether a PC whose sector or disk sources cannot deliver their first
// sector is refused at start, like a PC.INI in error. Default: no.
bool RefusesUnreadableSectorSources();

// The program's entry on this host, with its PC built. Default: ProgramMain.
int PosixProgramMain(PosixServices& pc);

}  // namespace platform::posix
