// The start-up of a program of the 16-bit build: the free store, the
// services, the program's own entry and the exit with its result.

#include <cstdint>

#include "platform/dos/dos_runtime.h"
#include "platform/dos/interrupts.h"
#include "platform/dos/program_entry.h"

extern "C" char __heap_start[];

namespace {

// PSP offset 02h: the segment just past the memory DOS gave the program.
constexpr std::uint16_t kMemoryEnd = 0x02;
constexpr std::uint32_t kSegmentBytes = 0x10000;

}  // namespace

extern "C" [[noreturn]] void DosStart() {
  using namespace platform::dos;
  // The free store ends where the memory DOS gave ends, or with the data
  // segment.
  const std::uint16_t data = DataSegment();
  const std::uint32_t given =
      static_cast<std::uint32_t>(FarWord(ProgramSegment(), kMemoryEnd) - data) << 4;
  const std::uint32_t limit = given < kSegmentBytes ? given : kSegmentBytes;
  freeStore.Reset(__heap_start, reinterpret_cast<char*>(static_cast<std::uintptr_t>(limit)));

  StartProgram();
}
