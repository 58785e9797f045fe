#include "platform/posix/signal_ends.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace platform::posix {
namespace {

// The signals whose default action does not end the program: the kernel
// ignores these, or stops or continues the program. Every other signal the
// system numbers (1 to SIGRTMAX, the real-time ones included) ends it.
constexpr int kNotEndingSignals[] = {
    SIGCHLD, SIGCONT, SIGURG, SIGWINCH, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU,
};

// Whether the default action of a signal ends the program; SIGKILL does,
// but cannot be caught.
bool EndsByDefault(int signalNumber) {
  for (int notEnding : kNotEndingSignals) {
    if (signalNumber == notEnding) {
      return false;
    }
  }
  return signalNumber != SIGKILL;
}

// How long the group being run has to end on SIGTERM before SIGKILL: time
// for a tool to end the programs it runs in turn.
constexpr std::int64_t kChildGraceNanoseconds = 2'000'000'000;
constexpr std::int64_t kChildPollNanoseconds = 5'000'000;

// What a handler needs, as plain values: the mode is written before the
// descriptor that makes it valid.
volatile sig_atomic_t endTerminal = -1;
termios endMode{};
volatile sig_atomic_t childGroup = 0;
volatile sig_atomic_t childTerminal = -1;
volatile sig_atomic_t endDone = 0;
char endText[64]{};
volatile sig_atomic_t endTextLength = 0;
std::terminate_handler previousTerminate = nullptr;

std::int64_t MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Whether the leader of the group has ended, without reaping it: while it
// is a zombie its group number cannot be taken by another process.
bool LeaderEnded(pid_t leader) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(leader), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return true;
  }
  return info.si_pid == leader;
}

void EndChildGroup(pid_t group) {
  kill(-group, SIGTERM);
  kill(-group, SIGCONT);
  const std::int64_t deadline = MonotonicNow() + kChildGraceNanoseconds;
  while (!LeaderEnded(group) && MonotonicNow() < deadline) {
    timespec pause{0, kChildPollNanoseconds};
    nanosleep(&pause, nullptr);
  }
  kill(-group, SIGKILL);
}

// Dies of the signal with its default action, after the handler's work.
[[noreturn]] void DieOf(int signalNumber) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signalNumber, &fallback, nullptr);
  raise(signalNumber);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signalNumber);
}

void EndOnSignal(int signalNumber) {
  EndRunAbnormally();
  DieOf(signalNumber);
}

// The earlier handler still reports the exception, then aborts.
[[noreturn]] void EndOnTerminate() {
  EndRunAbnormally();
  if (previousTerminate != nullptr) {
    previousTerminate();
  }
  DieOf(SIGABRT);
}

}  // namespace

sigset_t EndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  // The C library keeps a few numbers for itself; sigaddset refuses those.
  for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
    if (EndsByDefault(signalNumber)) {
      sigaddset(&signals, signalNumber);
    }
  }
  return signals;
}

void InstallSignalEnds() {
  // While a handler works, no other end interrupts it, and taking the
  // terminal back from the background does not stop the program.
  sigset_t whileEnding = EndingSignals();
  sigaddset(&whileEnding, SIGTTOU);
  sigaddset(&whileEnding, SIGTTIN);
  const sigset_t ending = EndingSignals();
  for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
    if (sigismember(&ending, signalNumber) != 1) {
      continue;
    }
    struct sigaction current {};
    if (sigaction(signalNumber, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL) {
      continue;
    }
    struct sigaction end {};
    end.sa_handler = EndOnSignal;
    end.sa_mask = whileEnding;
    sigaction(signalNumber, &end, nullptr);
  }
  previousTerminate = std::set_terminate(EndOnTerminate);
}

void SetEndTerminal(int descriptor, const termios& mode) {
  endTerminal = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  endMode = mode;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  endTerminal = descriptor;
}

void ClearEndTerminal() {
  endTerminal = -1;
}

void SetEndTerminalText(std::string_view bytes) {
  endTextLength = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::size_t length = std::min(bytes.size(), sizeof endText - 1);
  std::copy_n(bytes.data(), length, endText);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  endTextLength = static_cast<sig_atomic_t>(length);
}

void SetEndChild(pid_t group, int terminal) {
  childTerminal = terminal;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  childGroup = group;
}

void ClearEndChild() {
  childGroup = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  childTerminal = -1;
}

void EndRunAbnormally() {
  if (endDone != 0) {
    return;
  }
  endDone = 1;
  sigset_t background;
  sigemptyset(&background);
  sigaddset(&background, SIGTTOU);
  sigaddset(&background, SIGTTIN);
  sigprocmask(SIG_BLOCK, &background, nullptr);

  const pid_t group = childGroup;
  if (group > 0) {
    EndChildGroup(group);
  }
  const int handedTerminal = childTerminal;
  if (group > 0 && handedTerminal >= 0) {
    tcsetpgrp(handedTerminal, getpgrp());
  }
  const int terminal = endTerminal;
  if (terminal >= 0) {
    // Written in the mode given back, so the line ends as the user's own do.
    tcsetattr(terminal, TCSANOW, &endMode);
    const sig_atomic_t length = endTextLength;
    if (length > 0) {
      static_cast<void>(write(terminal, endText, static_cast<std::size_t>(length)));
    }
  }
}

}  // namespace platform::posix
