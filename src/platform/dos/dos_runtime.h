#pragma once

// The little runtime of the 16-bit build: the free store behind operator new,
// and the services through which the standard library's failure hooks end
// the run with the error report.

#include "platform/dos/heap.h"
#include "platform/platform.h"

namespace platform::dos {

// The free store of the program; the start-up gives it the memory above the
// stack, and running a program gives back everything above its top.
extern Heap freeStore;

// The services the runtime reports through; set once by the start-up, which
// also puts aside the memory the error report will need.
void SetRuntimeServices(Services& services);

// Ends the run with the error report "Out of string space" (the core's
// ProgramOutOfMemory), made in the memory put aside for it.
[[noreturn]] void FailOutOfMemory();

}  // namespace platform::dos
