// The checker's sector reads: none. The checker never reads a sector (its
// capture tools do), so its build links these in place of the weak DOS and
// BIOS reads of dos_disks.cpp, which then stay out of BAITWARD.EXE.

#include "platform/dos/dos_services.h"

namespace platform::dos {

DosError DosServices::ReadLogicalSectors(std::uint8_t, std::uint32_t, std::uint16_t, char*) {
  return kInvalidFunction;
}

DosError DosServices::ReadDiskSectors(std::uint8_t, std::uint32_t, std::uint16_t, char*) {
  return kInvalidFunction;
}

}  // namespace platform::dos
