#pragma once

// What changed, and the red alert that ends the run with its code.

#include <cstdint>

#include "platform/platform.h"

namespace checks {

inline constexpr std::int16_t kShellChanged = 1;
inline constexpr std::int16_t kOwnExecutableChanged = 2;
inline constexpr std::int16_t kBootSectorChanged = 3;
inline constexpr std::int16_t kPartitionTableChanged = 4;
inline constexpr std::int16_t kBaitFileChanged = 5;
inline constexpr std::int16_t kMemorySizeChanged = 6;

// The code of the last change found; 0 at start, never reset.
extern std::int16_t ChangeCode;
// Changes found so far; never reset.
extern std::int16_t changeCount;

// Sets ChangeCode to code, counts the change and sounds the bell.
void CountChange(platform::Services& pc, std::int16_t code);

// Draws the alert for ChangeCode over the screen and ends the run with it.
[[noreturn]] void ReportChange(platform::Services& pc);

}  // namespace checks
