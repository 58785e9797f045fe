// Runs of the demo PC while another process swaps a program or a folder of
// the PC for a link that leads out of it, back and forth as fast as it can:
// whichever of the two a run meets, the program that starts is the one that
// was checked inside the PC, in a folder inside the PC, and nothing outside
// ever runs or is written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "demo_pc.h"
#include "support/case_name.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// How long the runs of one row go on while the link is swapped.
constexpr auto kRacePeriod = std::chrono::milliseconds(2000);

// The kernel the runs meet: as the host has it, or one that refuses openat2,
// so that names are checked one at a time.
enum class Kernel { kAsItIs, kWithoutOpenat2 };

struct SwapCase {
  std::string name;
  std::string swapped;  // in the PC: the entry exchanged with the link, again and again
  bool swappedIsFolder;
  std::string program;  // in the PC: what each run starts
  std::string argument;
  std::string startIn;  // in the PC: the folder each run starts in
  Kernel kernel;
  int endsWith = 0;  // the status of a run that got through: a bait ends with its own code
};

std::ostream& operator<<(std::ostream& out, const SwapCase& c) {
  return out << c.name;
}

// The checker's "/CREATE" starts the command processor for each capture;
// the command processor started as the checker starts it for a bait runs
// that bait; HERE.COM writes a file in the folder it runs in.
const SwapCase kCases[] = {
    {"CommandProcessor", "C/DOS/COMMAND.COM", false, "C/GUARD/BAITWARD.EXE", "/CREATE", "C/GUARD",
     Kernel::kAsItIs},
    {"Bait", "C/GUARD/BAIT1.COM", false, "C/DOS/COMMAND.COM", "/C BAIT1.COM", "C/GUARD",
     Kernel::kAsItIs, 66},
    {"WorkingDirectory", "C/WORK", true, "C/DOS/COMMAND.COM", "/C C:\\DOS\\HERE.COM", "C/WORK",
     Kernel::kAsItIs},
    {"CommandProcessorWithoutOpenat2", "C/DOS/COMMAND.COM", false, "C/GUARD/BAITWARD.EXE",
     "/CREATE", "C/GUARD", Kernel::kWithoutOpenat2},
    {"BaitWithoutOpenat2", "C/GUARD/BAIT1.COM", false, "C/DOS/COMMAND.COM", "/C BAIT1.COM",
     "C/GUARD", Kernel::kWithoutOpenat2, 66},
    {"WorkingDirectoryWithoutOpenat2", "C/WORK", true, "C/DOS/COMMAND.COM", "/C C:\\DOS\\HERE.COM",
     "C/WORK", Kernel::kWithoutOpenat2},
};

void WriteScript(const std::string& path, const std::string& body) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << "#!/bin/sh\n" << body << "\n";
  file.close();
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// Exchanges two names in a tight loop until stopped, then leaves them as they
// were found.
class Swapper {
 public:
  Swapper(std::string first, std::string second)
      : first_(std::move(first)), second_(std::move(second)), thread_([this] { Loop(); }) {}
  ~Swapper() { Stop(); }
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) {
      thread_.join();
    }
  }
  long Swaps() const { return swaps_; }
  int Error() const { return error_; }

 private:
  bool Exchange() {
    if (renameat2(AT_FDCWD, first_.c_str(), AT_FDCWD, second_.c_str(), RENAME_EXCHANGE) != 0) {
      error_ = errno;
      return false;
    }
    return true;
  }
  // Each state is held for 0 to 99 microseconds, busily, so that the runs
  // meet gaps of every width between a check and a start.
  void Loop() {
    while (!stop_ && Exchange()) {
      ++swaps_;
      const auto hold = std::chrono::microseconds(swaps_ * 37 % 100);
      for (const auto until = std::chrono::steady_clock::now() + hold;
           std::chrono::steady_clock::now() < until;) {
      }
    }
    if (swaps_ % 2 != 0 && Exchange()) {
      ++swaps_;
    }
  }

  std::string first_;
  std::string second_;
  std::atomic<bool> stop_ = false;
  std::atomic<long> swaps_ = 0;
  std::atomic<int> error_ = 0;
  std::thread thread_;
};

// One run without a terminal, as cron starts it, in the folder held by
// folder: its exit status, or -1 when it did not exit.
int RunOnce(const std::vector<std::string>& command, int folder, const std::string& pcRoot) {
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int nothing = open("/dev/null", O_RDWR);
    if (nothing < 0 || dup2(nothing, 0) < 0 || dup2(nothing, 1) < 0 || dup2(nothing, 2) < 0 ||
        fchdir(folder) != 0) {
      _exit(127);
    }
    setenv("DOSPC", pcRoot.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& word : command) {
      argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

class LinkSwap : public testing::TestWithParam<SwapCase> {};

TEST_P(LinkSwap, NothingOutsideThePcEverRuns) {
  const SwapCase& c = GetParam();
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  fs::create_directories(pc.HostPath("C/WORK"));
  WriteScript(pc.HostPath("C/DOS/HERE.COM"), "echo here >> HERE.TXT");

  // Beside the PC folder, in the test's own folder: a script that notes each
  // time it runs in the place of the swapped program. HERE.COM leaves its
  // line here when it runs in this folder in the place of the swapped one.
  const fs::path outside = fs::path(pc.Root()).parent_path() / "OUTSIDE";
  fs::create_directories(outside);
  const std::string marker = (outside / "RAN").string();
  WriteScript((outside / "RUN.SH").string(), "echo ran >> '" + marker + "'");
  const std::string link = pc.HostPath("C/SWAPLINK");
  const fs::path target = c.swappedIsFolder ? outside : outside / "RUN.SH";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << std::strerror(errno);

  const int folder = open(pc.HostPath(c.startIn).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0) << std::strerror(errno);
  std::vector<std::string> command{pc.HostPath(c.program), c.argument};
  if (c.kernel == Kernel::kWithoutOpenat2) {
    command.insert(command.begin(), WITHOUT_OPENAT2_PATH);
  }

  int runs = 0;
  int endedWell = 0;
  Swapper swapper(pc.HostPath(c.swapped), link);
  for (const auto end = std::chrono::steady_clock::now() + kRacePeriod;
       std::chrono::steady_clock::now() < end;) {
    ++runs;
    endedWell += RunOnce(command, folder, pc.Root()) == c.endsWith ? 1 : 0;
  }
  swapper.Stop();
  close(folder);

  const std::string ran = ReadHostFile(marker) + ReadHostFile((outside / "HERE.TXT").string());
  const auto ranOutside = std::count(ran.begin(), ran.end(), '\n');
  std::cout << c.name << ": " << runs << " runs, " << endedWell << " ended " << c.endsWith << ", "
            << swapper.Swaps() << " swaps, " << ranOutside << " ran outside the PC\n";
  EXPECT_EQ(swapper.Error(), 0) << std::strerror(swapper.Error());
  EXPECT_GT(swapper.Swaps(), runs) << "the link was not swapped while the runs went on";
  EXPECT_GT(endedWell, 0) << "no run got through to the program inside the PC";
  EXPECT_EQ(ranOutside, 0) << "a program outside the PC ran, or one ran in a folder outside it";
}

INSTANTIATE_TEST_SUITE_P(Swaps, LinkSwap, testing::ValuesIn(kCases), testsupport::CaseName());

}  // namespace
}  // namespace e2e
