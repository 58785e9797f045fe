#pragma once

#include "platform/platform.h"
#include "platform/sector_reads.h"

// The program's own entry: each platform's start-up builds the PC's services
// and calls it; its result is the exit status. Every program defines one of
// the two once: the checker and the command processor the first, the tools
// that read sectors (DEBUG, GETPART, BWSETUP) the second, which the start-up
// of those tools hands the PC's sector reads as well.
int ProgramMain(platform::Services& pc);
int ProgramMain(platform::Services& pc, platform::SectorReads& sectors);
