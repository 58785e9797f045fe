// Runs of one PC that meet, as a run started by cron meets one started by
// hand: the later waits for the earlier to end, so that each sees the PC as
// it is and not the other's capture files; one that cannot have the PC
// within a minute ends in the error report.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "demo_pc.h"

namespace e2e {
namespace {

constexpr std::size_t kSectorBytes = 512;
constexpr std::size_t kVolumeStart = 63 * kSectorBytes;
constexpr const char* kBaits[] = {"BAIT1.COM", "BAIT2.COM", "BAIT3.COM", "BAIT4.COM", "BAIT5.EXE"};
const std::string kAllClear = "ALL APPEARS TO BE OK \xFB";

// The checker started as cron starts it: no terminal at all, standard input
// empty, standard output and errors kept in a file.
class BatchRun {
 public:
  // On the demo PC, or on the PC folder pcRoot when one is given.
  BatchRun(const DemoPc& pc, const std::string& argument, const std::string& pcRoot = "")
      : outputPath_(pc.HostPath("batch.out")) {
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int input = open("/dev/null", O_RDONLY);
      const int output = open(outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 ||
          dup2(output, 2) < 0 || chdir(pc.HostPath("C/GUARD").c_str()) != 0) {
        _exit(127);
      }
      setenv("DOSPC", pcRoot.empty() ? pc.Root().c_str() : pcRoot.c_str(), 1);
      const std::string program = pc.HostPath("C/GUARD/BAITWARD.EXE");
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      if (!argument.empty()) {
        argv.push_back(const_cast<char*>(argument.c_str()));
      }
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }

  // Waits for the run; its exit status, or -1 when it did not exit.
  int Finish() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_ || !WIFEXITED(status)) {
      return -1;
    }
    return WEXITSTATUS(status);
  }
  std::string Output() const { return ReadHostFile(outputPath_); }
  // Whether the run has not ended yet.
  bool Running() const {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

 private:
  std::string outputPath_;
  pid_t pid_ = -1;
};

// A normal run in a terminal, its pauses cut short once it has begun.
TerminalRun ManualRun(const DemoPc& pc) {
  TerminalRun run = pc.Checker();
  run.keys = {{std::string(kVersionText), 0, " ", 100}};
  run.timeoutMs = 60000;
  return run;
}

// Two runs in terminals started together.
std::pair<TerminalResult, TerminalResult> RunTogether(const TerminalRun& first,
                                                      const TerminalRun& second) {
  TerminalResult secondResult;
  std::thread other([&] { secondResult = RunInTerminal(second); });
  TerminalResult firstResult = RunInTerminal(first);
  other.join();
  return {firstResult, secondResult};
}

void ExpectAllClear(const TerminalResult& result) {
  EXPECT_EQ(result.exitStatus, 0) << result.Describe();
  EXPECT_TRUE(result.screen.Shows(kAllClear)) << result.Describe();
}

// Every fingerprint file holds, whole, the bytes of what it stands for.
void ExpectWholeFingerprints(const DemoPc& pc) {
  const std::string disk = pc.Read("hd0.disk");
  ASSERT_GE(disk.size(), kVolumeStart + kSectorBytes);
  const std::string boot = pc.Read("C/GUARD/CBOOT.CHK");
  EXPECT_EQ(boot.size(), kSectorBytes);
  EXPECT_TRUE(boot == disk.substr(kVolumeStart, kSectorBytes)) << "CBOOT.CHK";
  const std::string partition = pc.Read("C/GUARD/PART.CHK");
  EXPECT_TRUE(partition.size() == kSectorBytes || partition.size() == 2 * kSectorBytes)
      << partition.size();
  EXPECT_TRUE(partition == disk.substr(0, partition.size())) << "PART.CHK";
  EXPECT_TRUE(pc.Read("C/GUARD/COMMAND.CHK") == pc.Read("C/DOS/COMMAND.COM").substr(0, 128))
      << "COMMAND.CHK";
  EXPECT_TRUE(pc.Read("C/GUARD/BAITWARD.CHK") == pc.Read("C/GUARD/BAITWARD.EXE").substr(0, 128))
      << "BAITWARD.CHK";
  std::string heads;
  std::string tails;
  for (const char* bait : kBaits) {
    const std::string bytes = pc.Read(std::string("C/GUARD/") + bait);
    heads += bytes.substr(0, 32);
    tails += bytes.substr(bytes.size() - 32);
  }
  EXPECT_TRUE(pc.Read("C/GUARD/FILECHK1.CHK") == heads) << "FILECHK1.CHK";
  EXPECT_TRUE(pc.Read("C/GUARD/FILECHK2.CHK") == tails) << "FILECHK2.CHK";
  EXPECT_FALSE(pc.Exists("C/GUARD/GETBOOT.SCR"));
}

TEST(OneRunAtATime, NormalRunsThatMeetBothEndInTheAllClear) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  // The guard would wait for a key over a missing fingerprint.
  ASSERT_EQ(pc.Create().exitStatus, 0);

  for (int pair = 0; pair < 3; ++pair) {
    SCOPED_TRACE("a run in a terminal meets another, pair " + std::to_string(pair));
    const auto [first, second] = RunTogether(ManualRun(pc), ManualRun(pc));
    ExpectAllClear(first);
    ExpectAllClear(second);
  }
  for (int pair = 0; pair < 2; ++pair) {
    SCOPED_TRACE("a run without a terminal meets one in a terminal, pair " + std::to_string(pair));
    BatchRun batch(pc, "");
    const TerminalResult manual = RunInTerminal(ManualRun(pc));
    EXPECT_EQ(batch.Finish(), 0) << batch.Output();
    ExpectAllClear(manual);
  }
}

TEST(OneRunAtATime, CreatesThatMeetLeaveWholeFingerprints) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  for (int pair = 0; pair < 5; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    // Each pair starts from no fingerprints at all.
    for (const char* name : {"CBOOT.CHK", "CBOOT.SEC", "PART.CHK", "PART.SEC", "FILECHK1.CHK"}) {
      if (pc.Exists(std::string("C/GUARD/") + name)) {
        pc.Remove(std::string("C/GUARD/") + name);
      }
    }
    BatchRun batch(pc, "/CREATE");
    const TerminalResult manual = pc.Create();
    EXPECT_EQ(batch.Finish(), 0) << batch.Output();
    EXPECT_EQ(manual.exitStatus, 0) << manual.Describe();
    EXPECT_TRUE(manual.screen.Shows("! Created Fingerprint Files !")) << manual.Describe();
    ExpectWholeFingerprints(pc);
  }
}

// The PC is held elsewhere for longer than the run waits: the run ends in
// the error report, having touched nothing.
TEST(OneRunAtATime, ARunThatCannotHaveThePcWithinAMinuteEndsInPermissionDenied) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  const int holder = open(pc.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);

  const auto start = std::chrono::steady_clock::now();
  BatchRun batch(pc, "/CREATE");
  const int status = batch.Finish();
  const auto waited = std::chrono::steady_clock::now() - start;
  close(holder);

  EXPECT_EQ(status, 255);
  const std::string output = batch.Output();
  EXPECT_EQ(output.find("\r\nPermission denied in module BAITWARD at address "), 0u) << output;
  EXPECT_GE(waited, std::chrono::seconds(60));
  EXPECT_LT(waited, std::chrono::seconds(75));
  EXPECT_FALSE(pc.Exists("C/GUARD/CBOOT.CHK"));
  EXPECT_FALSE(pc.Exists("C/GUARD/GETBOOT.SCR"));
}

// A second PC folder whose drive C: is the demo PC's: the two PCs share the
// home directory, where each run makes its captures. While a run of the demo
// PC holds that drive folder, a run of the other PC waits, then runs.
TEST(OneRunAtATime, PcsSharingADriveFolderTakeTurns) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  ASSERT_EQ(pc.Create().exitStatus, 0);
  ASSERT_EQ(mkdir(pc.HostPath("OTHER").c_str(), 0755), 0);
  pc.Write("OTHER/PC.INI", "[drives]\nC = " + pc.HostPath("C") +
                               "\n[sectors]\nC = " + pc.HostPath("hd0.disk") +
                               "@63\n[disks]\n80 = " + pc.HostPath("hd0.disk") +
                               "\n[environment]\nCOMSPEC = C:\\DOS\\COMMAND.COM\nPATH = C:\\DOS\n");
  const int holder = open(pc.HostPath("C").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);

  // Held for longer than a whole run takes.
  BatchRun other(pc, "", pc.HostPath("OTHER"));
  std::this_thread::sleep_for(std::chrono::seconds(8));
  const bool waited = other.Running();
  close(holder);

  EXPECT_TRUE(waited) << other.Output();
  EXPECT_EQ(other.Finish(), 0) << other.Output();
  EXPECT_NE(other.Output().find("ALL APPEARS TO BE OK"), std::string::npos) << other.Output();
}

}  // namespace
}  // namespace e2e
