#include "platform/posix/signal_ends.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/temp_pc.h"
#include "support/terminal_session.h"

namespace {

// An exception that escapes ends the program through std::terminate: the
// terminal gets its mode back, the exception is still reported, and the end
// is the abort it always was.
TEST(TerminateEnd, RestoresTheTerminalAndAborts) {
  testsupport::TempPc pc;
  testsupport::TerminalSession session({ENDING_PROBE_PATH}, pc.HostPath("C"),
                                       {{"DOSPC", pc.Root()}});
  ASSERT_TRUE(session.ok());
  const std::optional<int> status = session.Wait(10'000);
  ASSERT_TRUE(status) << "still running";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGABRT)
      << "wait status " << std::hex << *status;
  EXPECT_NE(session.Read(0).find("nobody catches this"), std::string::npos) << session.Read(0);
  EXPECT_TRUE(testsupport::SameMode(session.Mode(), session.ModeAtStart()));
}

// Asks the system what the default action of a signal does to a process: a
// child sets the default, raises the signal and is looked at.
enum class DefaultAction { kEnds, kStops, kNothing, kNotSettable };

DefaultAction AskTheSystem(int signalNumber) {
  const pid_t child = fork();
  if (child == 0) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    if (sigaction(signalNumber, &fallback, nullptr) != 0) {
      _exit(3);
    }
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signalNumber);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return DefaultAction::kStops;
  }
  if (WIFSIGNALED(status)) {
    return WTERMSIG(status) == signalNumber ? DefaultAction::kEnds : DefaultAction::kNothing;
  }
  return WEXITSTATUS(status) == 3 ? DefaultAction::kNotSettable : DefaultAction::kNothing;
}

// The signals held off and caught are exactly those the system ends a
// process with, SIGKILL apart, which no one can catch.
TEST(EndingSignals, AreEverySignalWhoseDefaultEndsTheProcess) {
  const sigset_t ending = platform::posix::EndingSignals();
  int ends = 0;
  for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
    const char* name = sigabbrev_np(signalNumber);
    SCOPED_TRACE(std::to_string(signalNumber) + " " + (name != nullptr ? name : "real-time"));
    const bool endsByDefault = AskTheSystem(signalNumber) == DefaultAction::kEnds;
    ends += endsByDefault ? 1 : 0;
    EXPECT_EQ(sigismember(&ending, signalNumber) == 1, endsByDefault && signalNumber != SIGKILL);
  }
  // The real-time signals and the classic ones, not a handful.
  EXPECT_GT(ends, 50);
}

// What InstallSignalEnds leaves of each signal's disposition at start.
struct DispositionCase {
  const char* name;
  int signal;
  bool ignoredAtStart;
  bool caught;  // false: left as it was
};

const DispositionCase kDispositionCases[] = {
    {"an ending signal", SIGTERM, false, true},
    {"one that traps for debuggers", SIGTRAP, false, true},
    {"a stack fault", SIGSTKFLT, false, true},
    {"a real-time signal", SIGRTMIN + 3, false, true},
    {"the last real-time signal", SIGRTMAX, false, true},
    {"a child's end, ignored by default", SIGCHLD, false, false},
    {"a window change, ignored by default", SIGWINCH, false, false},
    {"a stop from the terminal", SIGTSTP, false, false},
    // A program started with a signal ignored (nohup, a shell's trap '' or
    // a Python parent's SIGXFSZ) keeps it ignored.
    {"SIGHUP inherited as ignored", SIGHUP, true, false},
    {"SIGXFSZ inherited as ignored", SIGXFSZ, true, false},
    {"SIGUSR1 inherited as ignored", SIGUSR1, true, false},
};

TEST(InstallSignalEnds, CatchesWhatEndsAndLeavesWhatWasIgnored) {
  for (const DispositionCase& c : kDispositionCases) {
    SCOPED_TRACE(c.name);
    const pid_t child = fork();
    if (child == 0) {
      // Nothing else of the test's process changed: a fresh start.
      for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
        signal(signalNumber, SIG_DFL);
      }
      if (c.ignoredAtStart) {
        signal(c.signal, SIG_IGN);
      }
      platform::posix::InstallSignalEnds();
      struct sigaction now {};
      sigaction(c.signal, nullptr, &now);
      const bool ignored = now.sa_handler == SIG_IGN;
      const bool byDefault = now.sa_handler == SIG_DFL;
      _exit(ignored ? 10 : byDefault ? 11 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int expected = c.caught ? 12 : c.ignoredAtStart ? 10 : 11;
    EXPECT_EQ(WEXITSTATUS(status), expected);
  }
}

// An abnormal end while a program of the run has the terminal in the
// foreground ends that program and hands the foreground back, so that
// whoever started the run can read from its terminal again.
TEST(EndRunAbnormally, HandsTheTerminalsForegroundBack) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const pid_t run = fork();
  if (run == 0) {
    close(master);
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) {
      _exit(2);
    }
    const pid_t program = fork();
    if (program == 0) {
      setpgid(0, 0);
      pause();
      _exit(0);
    }
    setpgid(program, program);
    sigset_t background;
    sigemptyset(&background);
    sigaddset(&background, SIGTTOU);
    sigprocmask(SIG_BLOCK, &background, nullptr);
    if (tcsetpgrp(slave, program) != 0 || tcgetpgrp(slave) != program) {
      _exit(3);
    }
    sigprocmask(SIG_UNBLOCK, &background, nullptr);
    platform::posix::SetEndChild(program, slave);
    platform::posix::EndRunAbnormally();
    int status = 0;
    const bool programEnded = waitpid(program, &status, WNOHANG) == program;
    _exit(!programEnded ? 4 : tcgetpgrp(slave) != getpgrp() ? 5 : 0);
  }
  close(slave);
  int status = 0;
  ASSERT_EQ(waitpid(run, &status, 0), run);
  close(master);
  ASSERT_TRUE(WIFEXITED(status)) << std::hex << status;
  // 4: the program still ran; 5: the foreground stayed with its group.
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
