#include "platform/posix/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/posix/clock.h"
#include "platform/posix/dos_error_codes.h"

namespace platform::posix {
namespace {

// How often a waiting run tries again.
constexpr std::int64_t kRetryNanoseconds = 20'000'000;

// An open folder and what makes it the same folder under any name.
struct OpenFolder {
  int descriptor;
  dev_t device;
  ino_t inode;
};

void CloseAll(const std::vector<OpenFolder>& folders) {
  for (const OpenFolder& folder : folders) {
    close(folder.descriptor);
  }
}

// Locks one open folder, waiting until deadline; false when the wait ran
// out or the folder cannot be locked.
bool LockBy(int descriptor, std::int64_t deadline) {
  while (true) {
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return false;
    }
    const std::int64_t now = MonotonicNanoseconds();
    if (now >= deadline) {
      return false;
    }
    SleepUntil(std::min(deadline, now + kRetryNanoseconds));
  }
}

}  // namespace

std::vector<std::string> RunLockFolders(const PcConfig& config) {
  std::vector<std::string> folders{config.root.empty() ? "/" : config.root};
  for (const std::optional<std::string>& folder : config.driveFolders) {
    if (folder) {
      folders.push_back(*folder);
    }
  }
  return folders;
}

RunLock RunLock::Take(const std::vector<std::string>& folders, std::int64_t waitNanoseconds) {
  const std::int64_t deadline = MonotonicNanoseconds() + waitNanoseconds;
  std::vector<OpenFolder> open;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    const int descriptor = ::open(folders[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status;
    if (descriptor < 0 || fstat(descriptor, &status) != 0) {
      const int errorNumber = errno;
      if (descriptor >= 0) {
        close(descriptor);
      }
      if (OutOfHandles(errorNumber) || i == 0) {
        CloseAll(open);
        return RunLock({}, OutOfHandles(errorNumber) ? kTooManyOpenFiles : kLockViolation);
      }
      continue;
    }
    open.push_back({descriptor, status.st_dev, status.st_ino});
  }
  auto order = [](const OpenFolder& a, const OpenFolder& b) {
    return std::pair(a.device, a.inode) < std::pair(b.device, b.inode);
  };
  std::sort(open.begin(), open.end(), order);
  std::vector<int> held;
  for (std::size_t i = 0; i < open.size(); ++i) {
    // A folder named twice (the PC folder as a drive, say) is locked once.
    if (i > 0 && !order(open[i - 1], open[i])) {
      close(open[i].descriptor);
      continue;
    }
    if (!LockBy(open[i].descriptor, deadline)) {
      for (std::size_t rest = i; rest < open.size(); ++rest) {
        close(open[rest].descriptor);
      }
      for (int descriptor : held) {
        close(descriptor);
      }
      return RunLock({}, kLockViolation);
    }
    held.push_back(open[i].descriptor);
  }
  return RunLock(std::move(held), kNoError);
}

RunLock::~RunLock() {
  for (int descriptor : descriptors_) {
    close(descriptor);
  }
}

}  // namespace platform::posix
