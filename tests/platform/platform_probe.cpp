// A program on the POSIX start-up that reports what it was started with, so
// that tests can check the start-up and the round trip of command tails.

#include <string>

#include "platform/posix/posix_services.h"
#include "platform/program_main.h"

int ProgramMain(platform::Services& pc) {
  auto& posix = static_cast<platform::posix::PosixServices&>(pc);
  std::string report = "drive=" + std::to_string(pc.CurrentDrive()) + "\n";
  report += "cwd=" + posix.CurrentDosDirectory() + "\n";
  report += "tail=[" + pc.CommandTail() + "]\n";
  report += "comspec=[" + pc.Environment("COMSPEC").value_or("") + "]\n";
  pc.WriteStandardOutput(report);
  return 7;
}
