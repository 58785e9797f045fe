#pragma once

// The PC timer on the host's monotonic clock: 18.2 ticks a second.

#include <cstdint>

namespace platform::posix {

// Nanoseconds of the monotonic clock.
std::int64_t MonotonicNanoseconds();

// The duration of a number of PC timer ticks, in nanoseconds.
constexpr std::int64_t TicksToNanoseconds(std::uint32_t ticks) {
  return static_cast<std::int64_t>(ticks) * 10'000'000'000LL / 182;
}

// Sleeps until the monotonic clock reaches deadline.
void SleepUntil(std::int64_t deadlineNanoseconds);

}  // namespace platform::posix
