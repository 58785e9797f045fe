#include "platform/posix/clock.h"

#include <time.h>

#include <cerrno>

namespace platform::posix {

std::int64_t MonotonicNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

void SleepUntil(std::int64_t deadlineNanoseconds) {
  timespec deadline;
  deadline.tv_sec = static_cast<time_t>(deadlineNanoseconds / 1'000'000'000LL);
  deadline.tv_nsec = static_cast<long>(deadlineNanoseconds % 1'000'000'000LL);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace platform::posix
