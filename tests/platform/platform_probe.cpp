// A program on the POSIX start-up that reports what it was started with, so
// that tests can check the start-up and the round trip of command tails;
// with the tail " /OWN" also whether it holds a descriptor of its own file.

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/posix/posix_services.h"
#include "platform/program_main.h"

namespace {

// Whether a descriptor beyond the standard three is open on this program's
// own file.
bool OwnFileOpen() {
  char own[PATH_MAX];
  if (realpath("/proc/self/exe", own) == nullptr) {
    return false;
  }
  DIR* descriptors = opendir("/proc/self/fd");
  bool found = false;
  while (descriptors != nullptr && !found) {
    const dirent* entry = readdir(descriptors);
    if (entry == nullptr) {
      break;
    }
    const int descriptor = std::atoi(entry->d_name);
    char target[PATH_MAX];
    found = descriptor > 2 && descriptor != dirfd(descriptors) &&
            realpath(("/proc/self/fd/" + std::string(entry->d_name)).c_str(), target) != nullptr &&
            std::string(target) == own;
  }
  if (descriptors != nullptr) {
    closedir(descriptors);
  }
  return found;
}

}  // namespace

int ProgramMain(platform::Services& pc) {
  auto& posix = static_cast<platform::posix::PosixServices&>(pc);
  std::string report = "drive=" + std::to_string(pc.CurrentDrive()) + "\n";
  report += "cwd=" + posix.CurrentDosDirectory() + "\n";
  report += "tail=[" + pc.CommandTail() + "]\n";
  report += "comspec=[" + pc.Environment("COMSPEC").value_or("") + "]\n";
  if (pc.CommandTail() == " /OWN") {
    report += std::string("ownFileOpen=") + (OwnFileOpen() ? "yes" : "no") + "\n";
  }
  pc.WriteStandardOutput(report);
  return 7;
}
