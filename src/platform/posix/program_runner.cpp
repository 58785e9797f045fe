#include "platform/posix/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/posix/command_tail.h"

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

  int startPipe[2];
  if (pipe2(startPipe, O_CLOEXEC) != 0) {
    return {0, kInsufficientMemory};
  }
  // As a DOS parent does, this one sits out Ctrl-C while the child runs.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction oldInterrupt {};
  struct sigaction oldQuit {};
  sigaction(SIGINT, &ignore, &oldInterrupt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  pid_t child = fork();
  if (child == 0) {
    sigaction(SIGINT, &oldInterrupt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    close(startPipe[0]);
    if (chdir(program.workingDirectory.c_str()) != 0) {
      ReportAndExit(startPipe[1], errno);
    }
    execve(program.hostPath.c_str(), argv.data(), environment.data());
    ReportAndExit(startPipe[1], errno);
  }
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
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof startError)) {
      result.error = DosErrorOfExec(startError);
    } else if (WIFEXITED(status)) {
      result.value = static_cast<std::uint8_t>(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
      result.value = static_cast<std::uint8_t>(128 + WTERMSIG(status));
    }
  }
  close(startPipe[0]);
  sigaction(SIGINT, &oldInterrupt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return result;
}

}  // namespace platform::posix
