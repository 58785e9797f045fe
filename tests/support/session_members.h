#pragma once

// The processes of a session, read from /proc: for tests that must know what
// a program left running, or end all of it, whatever process groups it made.

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// A file of /proc, or "" once its process has gone: a process may end
// between the open and the read, which then fails (ESRCH), and a stream's
// read would throw for that.
inline std::string ReadProcFile(const std::filesystem::path& path) {
  std::string text;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    return text;
  }
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(descriptor, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(descriptor);
  return got < 0 ? std::string() : text;
}

// The processes of session that still run (zombies do not).
inline std::vector<pid_t> SessionMembers(pid_t session) {
  std::vector<pid_t> members;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    const std::string text = ReadProcFile(entry.path() / "stat");
    // The command name, in parentheses, may hold blanks: count from after it.
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) {
      continue;
    }
    std::istringstream fields(text.substr(end + 2));
    std::string state;
    long parent = 0;
    long group = 0;
    long sessionOf = 0;
    if (fields >> state >> parent >> group >> sessionOf && sessionOf == session && state != "Z" &&
        state != "X") {
      members.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  return members;
}

}  // namespace testsupport
