#pragma once

// One run of a PC at a time: an advisory lock (flock) on the PC folder that
// the checker holds for its whole run. The folder itself is locked, so that
// no lock file is needed: the machine itself, whose PC folder is the host
// root "/", can be locked by a user who cannot write there.

#include <cstdint>
#include <string>

#include "platform/posix/pc_config.h"

namespace platform::posix {

// How long a run waits for another run of the same PC to end.
inline constexpr std::int64_t kRunLockWaitNanoseconds = 60'000'000'000;

// The host folder whose lock stands for the PC: its folder, or "/" for the
// machine itself.
std::string RunLockFolder(const PcConfig& config);

class RunLock {
 public:
  // Takes the lock on a folder, waiting up to waitNanoseconds while another
  // run holds it. Not held when the wait ran out, or when the folder cannot
  // be opened or locked at all.
  static RunLock Take(const std::string& folder, std::int64_t waitNanoseconds);

  RunLock(RunLock&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
  RunLock& operator=(RunLock&&) = delete;
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  // Lets go of the lock.
  ~RunLock();

  bool Held() const { return descriptor_ >= 0; }
  // The descriptor that holds the lock (closed on exec, so that the programs
  // the run starts do not hold it); -1 when not held.
  int Descriptor() const { return descriptor_; }

 private:
  explicit RunLock(int descriptor) : descriptor_(descriptor) {}
  int descriptor_ = -1;
};

}  // namespace platform::posix
