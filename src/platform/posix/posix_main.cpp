// The start of every POSIX program of the system: sets how abnormal ends
// leave the terminal and the programs run, builds the PC the program runs on
// and calls the program's own entry.

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/posix/command_tail.h"
#include "platform/posix/disk_sectors.h"
#include "platform/posix/posix_services.h"
#include "platform/posix/program_start.h"
#include "platform/posix/signal_ends.h"
#include "platform/program_main.h"

namespace {

std::string ProgramHostPath(const char* argv0) {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) {
    return std::string(path, static_cast<std::size_t>(length));
  }
  return argv0 != nullptr ? argv0 : "";
}

int StartFailure(const char* argv0, const std::string& message) {
  std::string name = argv0 != nullptr ? argv0 : "program";
  name = name.substr(name.rfind('/') + 1);
  platform::posix::WriteAll(STDERR_FILENO, name + ": " + message + "\n");
  return 255;
}

}  // namespace

// The default of program_start.h, for every program that defines no other.
namespace platform::posix {

[[gnu::weak]] bool RefusesUnreadableSectorSources() {
  return false;
}

}  // namespace platform::posix

int main(int argc, char** argv) {
  using namespace platform::posix;
  InstallSignalEnds();
  StartState state;
  const char* pcFolder = std::getenv("DOSPC");
  if (pcFolder != nullptr && *pcFolder != '\0') {
    PcConfigResult read = ReadPcConfig(pcFolder);
    if (!read.error.empty()) {
      return StartFailure(argv[0], "the PC in DOSPC cannot be used: " + read.error);
    }
    if (RefusesUnreadableSectorSources()) {
      if (std::string problem = SectorSourceProblem(read.config); !problem.empty()) {
        return StartFailure(argv[0], "the PC in DOSPC cannot be used: " + problem);
      }
    }
    state.config = std::move(read.config);
  } else {
    state.config = DefaultPcConfig(ProgramHostPath(argv[0]));
  }

  char workingDirectory[PATH_MAX];
  if (getcwd(workingDirectory, sizeof workingDirectory) == nullptr) {
    return StartFailure(argv[0], "the working directory cannot be found");
  }
  std::optional<DosLocation> start = DosPaths::LocateHostDirectory(state.config, workingDirectory);
  if (!start) {
    return StartFailure(argv[0], std::string("the working directory ") + workingDirectory +
                                     " lies in no drive folder of the PC " + state.config.root);
  }
  state.start = std::move(*start);
  state.commandTail = CommandTailFromArguments(argc, argv);
  state.terminal = TerminalUse::kControllingTerminal;

  PosixServices services(std::move(state));
  return ProgramMain(services);
}
