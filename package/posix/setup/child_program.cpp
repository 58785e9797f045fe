#include "child_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace baitwardsetup {

ChildEnd RunChild(const ChildRun& run) {
  ChildEnd end;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    end.output = std::string("cannot make a pipe: ") + std::strerror(errno) + "\n";
    return end;
  }
  std::vector<char*> argv;
  std::string program = run.program;
  argv.push_back(program.data());
  std::vector<std::string> arguments = run.arguments;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int input = open("/dev/null", O_RDONLY);
    if (input < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(pipeEnds[1], STDOUT_FILENO) < 0 ||
        dup2(pipeEnds[1], STDERR_FILENO) < 0 || setsid() < 0 ||
        chdir(run.workingDirectory.c_str()) != 0 || setenv("DOSPC", run.dosPc.c_str(), 1) != 0) {
      _exit(127);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  if (child < 0) {
    close(pipeEnds[0]);
    end.output = std::string("cannot start ") + run.program + ": " + std::strerror(errno) + "\n";
    return end;
  }
  char buffer[4096];
  for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    end.output.append(buffer, static_cast<std::size_t>(count));
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return end;
}

}  // namespace baitwardsetup
