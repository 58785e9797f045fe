#include "tool_process.h"

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace tooltest {
namespace {

std::string TempFile(std::string_view contents) {
  char name[] = "/tmp/baitward-tool-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) {
    return "";
  }
  std::size_t done = 0;
  while (done < contents.size()) {
    const ssize_t written = write(fd, contents.data() + done, contents.size() - done);
    if (written <= 0) {
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  close(fd);
  return name;
}

void StartTool(const std::string& program, const std::string& pcRoot, const std::string& workDir) {
  if (chdir(workDir.c_str()) != 0 || setenv("DOSPC", pcRoot.c_str(), 1) != 0) {
    _exit(126);
  }
  execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

int ExitStatus(pid_t child) {
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  return -1;
}

}  // namespace

ToolRun RunTool(const std::string& program, const std::string& pcRoot, const std::string& workDir,
                std::string_view input) {
  ToolRun run;
  const std::string inputPath = TempFile(input);
  const std::string outputPath = TempFile("");
  if (inputPath.empty() || outputPath.empty()) {
    run.output = "cannot make temporary files";
    return run;
  }
  const pid_t child = fork();
  if (child == 0) {
    const int in = open(inputPath.c_str(), O_RDONLY);
    const int out = open(outputPath.c_str(), O_WRONLY | O_TRUNC);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) {
      _exit(126);
    }
    StartTool(program, pcRoot, workDir);
  }
  run.exitStatus = ExitStatus(child);
  std::ifstream file(outputPath, std::ios::binary);
  run.output.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  unlink(inputPath.c_str());
  unlink(outputPath.c_str());
  return run;
}

ToolRun RunToolOnTerminal(const std::string& program, const std::string& pcRoot,
                          const std::string& workDir, std::string_view input) {
  // Line input as a terminal gives it (CR becomes LF), no echo, output as is.
  termios settings{};
  settings.c_iflag = ICRNL;
  settings.c_cflag = CS8 | CREAD;
  settings.c_lflag = ICANON;
  settings.c_cc[VEOF] = 4;
  settings.c_cc[VMIN] = 1;
  cfsetispeed(&settings, B38400);
  cfsetospeed(&settings, B38400);
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, &settings, nullptr);
  if (child == 0) {
    StartTool(program, pcRoot, workDir);
  }
  ToolRun run;
  if (child < 0) {
    run.output = "cannot start a pseudo-terminal";
    return run;
  }
  if (write(terminal, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    run.output = "cannot type the input";
  }
  // Reading ends with EIO once the tool has ended and closed its side.
  char buffer[4096];
  for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) {
    run.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(terminal);
  run.exitStatus = ExitStatus(child);
  return run;
}

}  // namespace tooltest
