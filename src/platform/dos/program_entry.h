#pragma once

// How the start-up (dos_main.cpp) reaches the program's own entry.

#include <cstdint>

#include "platform/dos/dos_runtime.h"
#include "platform/dos/dos_services.h"

namespace platform::dos {

// Builds the program's services, calls its entry (program_main.h) on them
// and ends the process with its result. Every program links program_entry.cpp,
// which builds DosServices; a tool that reads sectors links
// sector_tool_entry.cpp in its place, which hands it the sector reads of
// dos_disks.h as well, or, a tool that needs only the file calls,
// file_tool_entry.cpp, which builds DosFileServices.
[[noreturn]] void StartProgram();

// Takes over the process for services, through which the runtime then
// reports, and runs the program's entry on them.
template <typename Entry>
[[noreturn]] void RunProgram(DosFileServices& services, Entry entry) {
  services.TakeOverProcess();
  SetRuntimeServices(services);
  services.DosFileServices::Exit(static_cast<std::uint8_t>(entry()));
}

}  // namespace platform::dos
