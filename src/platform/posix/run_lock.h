#pragma once

// One run of a PC at a time: advisory locks (flock) on the PC folder and on
// every drive folder of the PC, held by the checker for its whole run. The
// folders themselves are locked, so that no lock file is needed: the machine
// itself, whose PC folder is the host root "/", can be locked by a user who
// cannot write there. Two PCs that share a drive folder (and so may share
// the home directory where the captures are made) take turns as well.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/pc_config.h"

namespace platform::posix {

// How long a run waits for another run of the same PC to end.
inline constexpr std::int64_t kRunLockWaitNanoseconds = 60'000'000'000;

// The host folders whose locks stand for the PC: its folder ("/" for the
// machine itself), then the folder of each drive it has.
std::vector<std::string> RunLockFolders(const PcConfig& config);

class RunLock {
 public:
  // Takes the locks on folders, waiting up to waitNanoseconds in all while
  // other runs hold them. The first folder must be locked; a later one that
  // cannot be opened (a missing drive folder) is passed over, as there is
  // nothing in it to meet over. Every folder is locked once, in the order of
  // its device and inode, whatever the order given: two runs never each hold
  // a lock that the other waits for. A lock that is not held holds nothing.
  static RunLock Take(const std::vector<std::string>& folders, std::int64_t waitNanoseconds);
  static RunLock Take(const std::string& folder, std::int64_t waitNanoseconds) {
    return Take(std::vector<std::string>{folder}, waitNanoseconds);
  }

  RunLock(RunLock&& other) noexcept
      : descriptors_(std::move(other.descriptors_)), error_(other.error_) {
    other.descriptors_.clear();
    other.error_ = kLockViolation;
  }
  RunLock& operator=(RunLock&&) = delete;
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  // Lets go of the locks.
  ~RunLock();

  bool Held() const { return error_ == kNoError; }
  // Why the lock is not held: kLockViolation when the wait ran out or the
  // first folder cannot be opened or locked, kTooManyOpenFiles when no
  // descriptor was left for a folder.
  DosError Error() const { return error_; }
  // The descriptors that hold the locks (closed on exec, so that the
  // programs the run starts do not hold them); none when not held.
  const std::vector<int>& Descriptors() const { return descriptors_; }

 private:
  RunLock(std::vector<int> descriptors, DosError error)
      : descriptors_(std::move(descriptors)), error_(error) {}
  std::vector<int> descriptors_;
  DosError error_ = kNoError;
};

}  // namespace platform::posix
