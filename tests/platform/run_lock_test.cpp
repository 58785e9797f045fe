#include "platform/posix/run_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/clock.h"
#include "support/temp_pc.h"

namespace {

using platform::posix::MonotonicNanoseconds;
using platform::posix::RunLock;

constexpr std::int64_t kMillisecond = 1'000'000;

// Whether another open description of the folder could take the lock now.
bool OthersCanLock(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    return false;
  }
  const bool locked = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
  close(descriptor);
  return locked;
}

class RunLockTest : public testing::Test {
 protected:
  testsupport::TempPc pc_;
};

TEST_F(RunLockTest, AFreePcIsTakenAtOnceAndHeldUntilLetGo) {
  {
    const std::int64_t start = MonotonicNanoseconds();
    RunLock lock = RunLock::Take(pc_.Root(), 0);
    ASSERT_TRUE(lock.Held());
    EXPECT_LT(MonotonicNanoseconds() - start, 100 * kMillisecond);
    EXPECT_FALSE(OthersCanLock(pc_.Root()));
    // The programs the run starts must not inherit the lock.
    ASSERT_EQ(lock.Descriptors().size(), 1u);
    EXPECT_NE(fcntl(lock.Descriptors()[0], F_GETFD) & FD_CLOEXEC, 0);
  }
  EXPECT_TRUE(OthersCanLock(pc_.Root()));
}

TEST_F(RunLockTest, ASecondTakerWaitsUntilTheFirstLetsGo) {
  auto first = std::make_unique<RunLock>(RunLock::Take(pc_.Root(), 0));
  ASSERT_TRUE(first->Held());
  static constexpr std::int64_t kHeldFor = 300 * kMillisecond;
  const std::int64_t start = MonotonicNanoseconds();
  std::thread firstRun([&first] {
    std::this_thread::sleep_for(std::chrono::nanoseconds(kHeldFor));
    first.reset();
  });
  RunLock second = RunLock::Take(pc_.Root(), 10'000 * kMillisecond);
  const std::int64_t waited = MonotonicNanoseconds() - start;
  firstRun.join();
  EXPECT_TRUE(second.Held());
  EXPECT_GE(waited, kHeldFor);
  EXPECT_LT(waited, 5'000 * kMillisecond);
}

TEST_F(RunLockTest, ASecondTakerGivesUpAtItsBound) {
  RunLock first = RunLock::Take(pc_.Root(), 0);
  ASSERT_TRUE(first.Held());
  constexpr std::int64_t kBound = 200 * kMillisecond;
  const std::int64_t start = MonotonicNanoseconds();
  RunLock second = RunLock::Take(pc_.Root(), kBound);
  const std::int64_t waited = MonotonicNanoseconds() - start;
  EXPECT_FALSE(second.Held());
  EXPECT_TRUE(second.Descriptors().empty());
  EXPECT_EQ(second.Error(), platform::kLockViolation);
  EXPECT_GE(waited, kBound);
  EXPECT_LT(waited, kBound + 500 * kMillisecond);
  EXPECT_TRUE(first.Held());
  EXPECT_FALSE(OthersCanLock(pc_.Root()));
}

TEST_F(RunLockTest, AFolderThatCannotBeOpenedIsNotHeldAndNotWaitedFor) {
  const std::int64_t start = MonotonicNanoseconds();
  EXPECT_FALSE(RunLock::Take(pc_.HostPath("NO-SUCH-FOLDER"), 10'000 * kMillisecond).Held());
  pc_.WriteHostFile("FILE", "");
  EXPECT_FALSE(RunLock::Take(pc_.HostPath("FILE"), 10'000 * kMillisecond).Held());
  EXPECT_LT(MonotonicNanoseconds() - start, 1'000 * kMillisecond);
}

TEST(RunLockFolders, AreThePcFolderOrTheHostRootThenEveryDriveFolder) {
  platform::posix::PcConfig config;
  EXPECT_EQ(platform::posix::RunLockFolders(config), std::vector<std::string>{"/"});
  config.root = "/srv/pc";
  config.driveFolders[2] = "/srv/pc/C";
  config.driveFolders[3] = "/srv/shared";
  EXPECT_EQ(platform::posix::RunLockFolders(config),
            (std::vector<std::string>{"/srv/pc", "/srv/pc/C", "/srv/shared"}));
}

// The descriptors this process has open.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// Runs of PCs that share a folder: the PC folder "pc", drive folders "drive" and
// "shared". Each row holds some folders as another run would, then takes
// the lock on its folders in the order given.
struct SharedCase {
  const char* name;
  std::vector<std::string> held;   // by the other run
  std::vector<std::string> taken;  // by this one, first the PC folder
  bool waits;                      // this one gives up at its bound
  std::size_t locks;               // the descriptors held when it gets them
};

const SharedCase kSharedCases[] = {
    // Folders made one after another mostly have rising inodes: "pc" and
    // "drive" are then locked before "shared" is waited for, and let go again.
    {"a shared drive folder held elsewhere", {"shared"}, {"pc", "drive", "shared"}, true, 0},
    {"the PC folder held elsewhere", {"pc"}, {"pc", "drive"}, true, 0},
    {"a drive folder named twice", {}, {"pc", "drive", "shared", "drive/../drive"}, false, 3},
    {"the PC folder as a drive", {}, {"pc", "pc", "drive"}, false, 2},
    {"a missing drive folder", {}, {"pc", "MISSING", "drive"}, false, 2},
    {"an unrelated folder held elsewhere", {"other"}, {"pc", "drive", "shared"}, false, 3},
};

TEST(RunLockOfSharedFolders, TakesTurnsAndLeaksNothingWhenItGivesUp) {
  for (const SharedCase& c : kSharedCases) {
    SCOPED_TRACE(c.name);
    testsupport::TempPc folders;
    for (const char* name : {"pc", "drive", "shared", "other"}) {
      ASSERT_EQ(mkdir(folders.HostPath(name).c_str(), 0755), 0);
    }
    std::vector<std::string> held;
    for (const std::string& name : c.held) {
      held.push_back(folders.HostPath(name));
    }
    const RunLock other = RunLock::Take(held, 0);
    ASSERT_TRUE(other.Held());
    std::vector<std::string> free;
    std::vector<std::string> taken;
    for (const std::string& name : c.taken) {
      taken.push_back(folders.HostPath(name));
      if (name != "MISSING" && std::find(c.held.begin(), c.held.end(), name) == c.held.end()) {
        free.push_back(taken.back());
      }
    }
    const int before = OpenDescriptors();
    const RunLock lock = RunLock::Take(taken, 100 * kMillisecond);
    EXPECT_EQ(lock.Held(), !c.waits);
    EXPECT_EQ(lock.Descriptors().size(), c.locks);
    EXPECT_EQ(OpenDescriptors(), before + static_cast<int>(c.locks));
    // Held, every folder is this run's; given up, none is.
    for (const std::string& folder : free) {
      EXPECT_EQ(OthersCanLock(folder), c.waits) << folder;
    }
  }
}

TEST(RunLockOfSharedFolders, NoDescriptorLeftIsTooManyOpenFiles) {
  testsupport::TempPc pc;
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  // Every descriptor below the lowered limit taken, then the lock tried.
  std::vector<int> fillers;
  rlimit lowered = before;
  lowered.rlim_cur = static_cast<rlim_t>(OpenDescriptors() + 4);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  for (int filler; (filler = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
    fillers.push_back(filler);
  }
  const RunLock lock = RunLock::Take(pc.Root(), 0);
  const platform::DosError error = lock.Error();
  for (int filler : fillers) {
    close(filler);
  }
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
  EXPECT_EQ(error, platform::kTooManyOpenFiles);
}

// The machine itself is locked on "/", which a user who cannot write there
// can still lock; as root the test drops to an unprivileged user first.
TEST(RunLockOfTheMachineItself, IsTakenByAUserWithoutWriteAccessToTheRoot) {
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(2);
    }
    if (access("/", W_OK) == 0) {
      _exit(3);
    }
    _exit(RunLock::Take("/", 60'000 * kMillisecond).Held() ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) {
    GTEST_SKIP() << "this user can write to /";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
