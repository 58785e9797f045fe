#include "platform/posix/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/clock.h"

namespace platform::posix {
namespace {

// How often a waiting run tries again.
constexpr std::int64_t kRetryNanoseconds = 20'000'000;

}  // namespace

std::string RunLockFolder(const PcConfig& config) {
  return config.root.empty() ? "/" : config.root;
}

RunLock RunLock::Take(const std::string& folder, std::int64_t waitNanoseconds) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    return RunLock(-1);
  }
  const std::int64_t deadline = MonotonicNanoseconds() + waitNanoseconds;
  while (true) {
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
      return RunLock(descriptor);
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      break;
    }
    const std::int64_t now = MonotonicNanoseconds();
    if (now >= deadline) {
      break;
    }
    SleepUntil(std::min(deadline, now + kRetryNanoseconds));
  }
  close(descriptor);
  return RunLock(-1);
}

RunLock::~RunLock() {
  if (descriptor_ >= 0) {
    close(descriptor_);
  }
}

}  // namespace platform::posix
