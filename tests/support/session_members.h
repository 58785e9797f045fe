#pragma once

// The processes of a session, read from /proc: for tests that must know what
// a program left running, or end all of it, whatever process groups it made.

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// The processes of session that still run (zombies do not).
inline std::vector<pid_t> SessionMembers(pid_t session) {
  std::vector<pid_t> members;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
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
