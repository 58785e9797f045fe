#pragma once

// Sector reads of BIOS disks (interrupt 13h), for the partition tool and for
// drives that DOS does not read itself.

#include <cstdint>

#include "platform/platform.h"

namespace platform::dos {

// Reads count 512-byte sectors of BIOS disk (80h = first hard disk) from
// absolute sector first: by sector number through the interrupt 13h
// extensions (AH=42h) where the BIOS has them for the disk, else by
// cylinder, head and sector (AH=02h), which reach the first 1024 cylinders
// only. A read that leaves the buffer as it was (no such disk) fails.
DosError ReadBiosDisk(std::uint8_t disk, std::uint32_t first, std::uint16_t count, char* buffer);

// Whether the BIOS reports hard disk disk (80h and up) as there (interrupt
// 13h AH=08h: carry clear, and DL, the count of hard disks, reaching it).
// Any other disk counts as there: only a firm "none" answers false.
bool BiosHasDisk(std::uint8_t disk);

}  // namespace platform::dos
