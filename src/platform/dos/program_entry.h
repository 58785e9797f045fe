#pragma once

// How the start-up (dos_main.cpp) reaches the program's own entry.

#include "platform/dos/dos_services.h"

namespace platform::dos {

// Calls the program's entry (program_main.h) on the services the start-up
// built. Every program links program_entry.cpp, which hands it the services,
// or, a tool that reads sectors, sector_tool_entry.cpp in its place, which
// hands it the sector reads of dos_disks.h as well.
int EnterProgram(DosServices& pc);

}  // namespace platform::dos
