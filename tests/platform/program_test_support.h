#pragma once

// Running a program in a child process and collecting how it ended.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace platformtest {

struct Finished {
  int status = -1;
  std::string output;
  std::string errors;
};

inline std::string ReadAll(int descriptor) {
  std::string bytes;
  char chunk[4096];
  ssize_t got;
  while ((got = read(descriptor, chunk, sizeof chunk)) > 0) {
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

// Runs program with arguments in directory, DOSPC set to pcFolder or unset.
inline Finished RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& directory, std::optional<std::string> pcFolder) {
  int output[2];
  int errors[2];
  if (pipe(output) != 0 || pipe(errors) != 0) {
    return {};
  }
  pid_t child = fork();
  if (child == 0) {
    dup2(output[1], 1);
    dup2(errors[1], 2);
    close(output[0]);
    close(errors[0]);
    int input = open("/dev/null", O_RDONLY);
    dup2(input, 0);
    if (pcFolder) {
      setenv("DOSPC", pcFolder->c_str(), 1);
    } else {
      unsetenv("DOSPC");
    }
    if (chdir(directory.c_str()) != 0) {
      _exit(126);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // No controlling terminal, as in a batch run.
    setsid();
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(output[1]);
  close(errors[1]);
  Finished finished;
  finished.output = ReadAll(output[0]);
  finished.errors = ReadAll(errors[0]);
  close(output[0]);
  close(errors[0]);
  int status = 0;
  waitpid(child, &status, 0);
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return finished;
}

}  // namespace platformtest
