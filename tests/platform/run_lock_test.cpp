#include "platform/posix/run_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <thread>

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
    EXPECT_NE(fcntl(lock.Descriptor(), F_GETFD) & FD_CLOEXEC, 0);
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
  EXPECT_EQ(second.Descriptor(), -1);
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

TEST(RunLockFolder, IsThePcFolderOrTheHostRootForTheMachineItself) {
  platform::posix::PcConfig config;
  EXPECT_EQ(platform::posix::RunLockFolder(config), "/");
  config.root = "/srv/pc";
  EXPECT_EQ(platform::posix::RunLockFolder(config), "/srv/pc");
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
    _exit(RunLock::Take("/", 5'000 * kMillisecond).Held() ? 0 : 1);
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
