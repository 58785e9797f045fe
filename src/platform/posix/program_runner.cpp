#include "platform/posix/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/command_tail.h"
#include "platform/posix/dos_error_codes.h"
#include "platform/posix/signal_ends.h"

extern char** environ;

namespace platform::posix {
namespace {

DosError DosErrorOfExec(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
      return kFileNotFound;
    case ENOEXEC:
      return kBadFormat;
    case ENOMEM:
    case E2BIG:
      return kInsufficientMemory;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    default:
      return kAccessDenied;
  }
}

// Writes all of errno to the start-up pipe; the parent reads it back.
void ReportAndExit(int pipeWrite, int errorNumber) {
  ssize_t ignored = write(pipeWrite, &errorNumber, sizeof errorNumber);
  (void)ignored;
  _exit(127);
}

// The controlling terminal while this program's group has it in the
// foreground, for handing it to the child; -1 otherwise.
int ForegroundTerminal() {
  int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (terminal >= 0 && tcgetpgrp(terminal) != getpgrp()) {
    close(terminal);
    terminal = -1;
  }
  return terminal;
}

// Gives the terminal's foreground to a group; from the background that
// needs SIGTTOU held off, or the call would stop this program.
void HandTerminal(int terminal, pid_t group) {
  if (terminal < 0) {
    return;
  }
  sigset_t background;
  sigemptyset(&background);
  sigaddset(&background, SIGTTOU);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &background, &before);
  tcsetpgrp(terminal, group);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// A child stopped from the terminal (Ctrl-Z, or a read from the background)
// stops this program with it, as one job would stop; when this program goes
// on, so does the child, in the foreground if this program has it now.
void StopWithChild(pid_t child, int& terminal) {
  HandTerminal(terminal, getpgrp());
  raise(SIGTSTP);
  if (terminal >= 0 && tcgetpgrp(terminal) != getpgrp()) {
    close(terminal);
    terminal = -1;
  }
  if (terminal < 0) {
    terminal = ForegroundTerminal();
  }
  HandTerminal(terminal, child);
  SetEndChild(child, terminal);
  kill(-child, SIGCONT);
}

// Whether the program starts with "#!", as the kernel tells a script: its
// interpreter reads it through /dev/fd, so its descriptor must stay open
// across the start. When that cannot be read here, it is kept open too.
bool IsScript(int program) {
  const std::string name = "/proc/self/fd/" + std::to_string(program);
  const int readable = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (readable < 0) {
    return true;
  }
  char start[2];
  const bool script =
      pread(readable, start, sizeof start, 0) == static_cast<ssize_t>(sizeof start) &&
      start[0] == '#' && start[1] == '!';
  close(readable);
  return script;
}

}  // namespace

DosResult<std::uint8_t> RunChildProgram(const ChildProgram& program) {
  std::optional<std::string> argument = ArgumentForCommandTail(program.tail);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.hostPath.c_str()));
  if (argument) {
    argv.push_back(argument->data());
  }
  argv.push_back(nullptr);

  std::string dosPc = "DOSPC=" + program.pcRoot;
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (program.pcRoot.empty() || std::string_view(*entry).substr(0, 6) != "DOSPC=") {
      environment.push_back(*entry);
    }
  }
  if (!program.pcRoot.empty()) {
    environment.push_back(dosPc.data());
  }
  environment.push_back(nullptr);

  const bool script = IsScript(program.program);
  int startPipe[2];
  if (pipe2(startPipe, O_CLOEXEC) != 0) {
    return {0, DosErrorFromErrno(errno)};
  }
  // As a DOS parent does, this one sits out Ctrl-C while the child runs.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction oldInterrupt {};
  struct sigaction oldQuit {};
  sigaction(SIGINT, &ignore, &oldInterrupt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  // The child runs in a process group of its own, which an abnormal end of
  // this program ends with everything the child started; it gets the
  // terminal, so that Ctrl-C and key reads go to it. The ends wait until the
  // group is noted, so that none misses it.
  int terminal = ForegroundTerminal();
  sigset_t heldOff = EndingSignals();
  sigaddset(&heldOff, SIGTTOU);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &heldOff, &before);
  const pid_t parent = getpid();
  pid_t child = fork();
  if (child == 0) {
    // Killed when this program dies, however it dies; a parent that died
    // before this was set is caught by its pid having changed.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
      ReportAndExit(startPipe[1], errno);
    }
    if (getppid() != parent) {
      _exit(127);
    }
    setpgid(0, 0);
    if (terminal >= 0) {
      tcsetpgrp(terminal, getpid());
    }
    sigaction(SIGINT, &oldInterrupt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    close(startPipe[0]);
    if (fchdir(program.workingDirectory) != 0) {
      ReportAndExit(startPipe[1], errno);
    }
    if (script && fcntl(program.program, F_SETFD, 0) != 0) {
      ReportAndExit(startPipe[1], errno);
    }
    fexecve(program.program, argv.data(), environment.data());
    ReportAndExit(startPipe[1], errno);
  }
  if (child > 0) {
    setpgid(child, child);
    if (terminal >= 0) {
      tcsetpgrp(terminal, child);
    }
    SetEndChild(child, terminal);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  close(startPipe[1]);
  DosResult<std::uint8_t> result;
  if (child < 0) {
    result.error = kInsufficientMemory;
  } else {
    int startError = 0;
    ssize_t got;
    do {
      got = read(startPipe[0], &startError, sizeof startError);
    } while (got < 0 && errno == EINTR);
    int status = 0;
    while (true) {
      pid_t waited = waitpid(child, &status, WUNTRACED);
      if (waited < 0 && errno == EINTR) {
        continue;
      }
      if (waited == child && WIFSTOPPED(status)) {
        StopWithChild(child, terminal);
        continue;
      }
      break;
    }
    ClearEndChild();
    HandTerminal(terminal, getpgrp());
    if (got == static_cast<ssize_t>(sizeof startError)) {
      result.error = DosErrorOfExec(startError);
    } else if (WIFEXITED(status)) {
      result.value = static_cast<std::uint8_t>(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
      result.value = static_cast<std::uint8_t>(128 + WTERMSIG(status));
    }
  }
  if (terminal >= 0) {
    close(terminal);
  }
  close(startPipe[0]);
  sigaction(SIGINT, &oldInterrupt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return result;
}

}  // namespace platform::posix
