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

// Ends a run whose free store ran out with the error report "Out of string
// space". The core defines it once, for the DOS runtime, where every failed
// allocation ends.
[[noreturn]] void ProgramOutOfMemory(platform::Services& pc);
