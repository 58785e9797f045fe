#include "session_kill.h"

#include <signal.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace e2e {

void KillSession(pid_t session) {
  const std::filesystem::path proc = "/proc";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(proc, error)) {
    const std::string name = entry.path().filename();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) {
      continue;
    }
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // The command name, in parentheses, may hold blanks: count from after it.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) {
      continue;
    }
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    long parent = 0;
    long group = 0;
    long sessionOf = 0;
    if (fields >> state >> parent >> group >> sessionOf && sessionOf == session) {
      kill(static_cast<pid_t>(std::stol(name)), SIGKILL);
    }
  }
}

}  // namespace e2e
