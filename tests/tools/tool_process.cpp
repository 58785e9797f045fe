#include "tool_process.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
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
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || chdir(workDir.c_str()) != 0 ||
        setenv("DOSPC", pcRoot.c_str(), 1) != 0) {
      _exit(126);
    }
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.exitStatus = WEXITSTATUS(status);
  }
  std::ifstream file(outputPath, std::ios::binary);
  run.output.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  unlink(inputPath.c_str());
  unlink(outputPath.c_str());
  return run;
}

}  // namespace tooltest
