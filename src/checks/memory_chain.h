#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace checks {

// Whether DOS's memory chain hides memory from the programs it runs, as a
// virus resident at the top of conventional memory does: a broken chain, one
// that ends short of sizeKb (the interrupt 12h size), or a vector viruses
// hook pointing into a free block or the memory between. False where the PC
// keeps no chain.
bool MemoryChainHidesMemory(platform::Services& pc, std::uint16_t sizeKb);

}  // namespace checks
