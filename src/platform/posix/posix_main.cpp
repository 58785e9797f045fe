// The start of every POSIX program of the system: answers --help and
// --version, reads the checker's report options or refuses its arguments, sets how abnormal ends
// leave the terminal and the programs run, builds the PC the program runs on and calls the
// program's own entry.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/command_tail.h"
#include "platform/posix/disk_sectors.h"
#include "platform/posix/error_lines.h"
#include "platform/posix/posix_services.h"
#include "platform/posix/program_start.h"
#include "platform/posix/report_options.h"
#include "platform/posix/run_report.h"
#include "platform/posix/signal_ends.h"

namespace {

std::string ProgramHostPath(const char* argv0) {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) {
    return std::string(path, static_cast<std::size_t>(length));
  }
  return argv0 != nullptr ? argv0 : "";
}

std::string StartedName(const char* argv0) {
  std::string name = argv0 != nullptr ? argv0 : "program";
  return name.substr(name.rfind('/') + 1);
}

int StartFailure(const char* argv0, const std::string& message) {
  // PC.INI's values and the host's paths may hold any byte.
  platform::posix::WriteAll(
      STDERR_FILENO,
      platform::posix::EscapedForTerminal(StartedName(argv0) + ": " + message) + "\n");
  return 255;
}

// Opens /dev/null on each standard handle that is closed at start. Left
// closed, the number would go to the first file the program opens (its
// drive's folder), which a write to standard output, or a child's
// redirection of it, would then hit or replace. False when one cannot be
// opened.
bool OpenMissingStandardHandles() {
  for (int handle = STDIN_FILENO; handle <= STDERR_FILENO; ++handle) {
    if (fcntl(handle, F_GETFD) >= 0 || errno != EBADF) {
      continue;
    }
    // The lowest free number is the handle itself.
    const int opened = open("/dev/null", O_RDWR | O_NOCTTY);
    if (opened != handle) {
      return false;
    }
  }
  return true;
}

// The descriptors a program needs free at start: each drive folder twice
// (the folder that names are opened beneath, and the checker's run lock on
// it) and two more (the lock on the PC folder and one file; the command
// processor's start-up pipe; a tool's script and capture). With fewer no
// program of the system can do its work, and it would fail at its first
// file with nothing learnt; the sanitizers' own checks, which need a pipe,
// would fail before that.
int DescriptorsNeeded(const platform::posix::PcConfig& config) {
  int drives = 0;
  for (const std::optional<std::string>& folder : config.driveFolders) {
    drives += folder ? 1 : 0;
  }
  return 2 * drives + 2;
}

// Whether count more descriptors can be open at once, tried by opening them.
bool DescriptorsFree(int count) {
  std::vector<int> taken;
  bool free = true;
  for (int i = 0; i < count && free; ++i) {
    const int descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
    free = descriptor >= 0;
    if (free) {
      taken.push_back(descriptor);
    }
  }
  for (int descriptor : taken) {
    close(descriptor);
  }
  return free;
}

enum class Convention { kNone, kHelp, kVersion };

// The GNU options every program takes, only as the whole argument list: any
// other list, "--help" among others included, is the program's DOS command
// tail and follows its switch rules.
Convention ConventionAsked(int argc, char** argv) {
  if (argc != 2) {
    return Convention::kNone;
  }
  const std::string_view argument = argv[1];
  if (argument == "--help") {
    return Convention::kHelp;
  }
  if (argument == "--version") {
    return Convention::kVersion;
  }
  return Convention::kNone;
}

std::string VersionText(std::string_view name) {
  return std::string(name) + " (BaitWard) " + std::string(platform::posix::kPackageVersion) +
         "\n"
         "Copyright (C) 2026 The BaitWard developers\n"
         "License MIT: <https://opensource.org/licenses/MIT>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string DefaultHelp(std::string_view name) {
  return "Usage: " + std::string(name) +
         " [ARGUMENT]...\n"
         "A program of BaitWard, the integrity checker for DOS PCs; see baitward(1).\n"
         "\n"
         "      --help     display this help and exit\n"
         "      --version  output version information and exit\n";
}

// The GNU answer to arguments refused: what was wrong, the usage line and
// where to learn more, on standard error; nothing runs. Status 2, or for a
// monitoring system its line and UNKNOWN.
int RefuseArguments(const platform::posix::CheckerArguments& read, const char* argv0) {
  using namespace platform::posix;
  const std::string started = StartedName(argv0);
  const UsageTexts texts = ProgramUsageTexts();
  const std::string name = texts.name.empty() ? started : std::string(texts.name);
  WriteAll(STDERR_FILENO, EscapedForTerminal(started + ": " + read.problem) + "\n" +
                              CheckerUsageLine(name) + "\n" + "Try '" +
                              EscapedForTerminal(started) + " --help' for more information.\n");
  if (read.options.monitoring) {
    WriteAll(STDOUT_FILENO, MonitoringUsageLine(read.problem));
    return MonitoringStatus(255);
  }
  return 2;
}

// Writes the answer to standard output; a failed write (a full disk, say)
// is an error, as GNU programs treat it.
int AnswerConvention(Convention asked, const char* argv0) {
  const platform::posix::UsageTexts texts = platform::posix::ProgramUsageTexts();
  const std::string name = texts.name.empty() ? StartedName(argv0) : std::string(texts.name);
  std::string text;
  if (asked == Convention::kVersion) {
    text = VersionText(name);
  } else {
    text = texts.help.empty() ? DefaultHelp(name) : std::string(texts.help);
  }
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t put = write(STDOUT_FILENO, rest.data(), rest.size());
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      platform::posix::WriteAll(STDERR_FILENO, name + ": write error\n");
      return 1;
    }
    rest.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

}  // namespace

// The default of program_start.h, for every program that defines no other.
namespace platform::posix {

[[gnu::weak]] bool RefusesUnreadableSectorSources() {
  return false;
}

[[gnu::weak]] UsageTexts ProgramUsageTexts() {
  return {};
}

[[gnu::weak]] bool TakesReportOptions() {
  return false;
}

}  // namespace platform::posix

int main(int argc, char** argv) {
  using namespace platform::posix;
  // Answered, or refused, before anything of the PC is looked at: no PC.INI,
  // no lock, no file of the PC, no program run; and before the standard handles are
  // mended, so that an answer to a closed standard output is a write error.
  std::optional<ReportOptions> report;
  int tailStart = 1;
  if (TakesReportOptions()) {
    const CheckerArguments read = ReadCheckerArguments(argc, argv);
    switch (read.ask) {
      case ArgumentsAsk::kHelp:
        return AnswerConvention(Convention::kHelp, argv[0]);
      case ArgumentsAsk::kVersion:
        return AnswerConvention(Convention::kVersion, argv[0]);
      case ArgumentsAsk::kUsageError:
        return RefuseArguments(read, argv[0]);
      case ArgumentsAsk::kRun:
        report = read.options;
        tailStart = read.tailStart;
        break;
    }
  } else if (const Convention asked = ConventionAsked(argc, argv); asked != Convention::kNone) {
    return AnswerConvention(asked, argv[0]);
  }
  if (!OpenMissingStandardHandles()) {
    return StartFailure(argv[0], "a closed standard handle cannot be opened on /dev/null");
  }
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

  if (const int needed = DescriptorsNeeded(state.config); !DescriptorsFree(needed)) {
    return StartFailure(argv[0], "too many open files: the PC needs " + std::to_string(needed) +
                                     " more descriptors open at once");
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
  state.commandTail = CommandTailFromArguments(argc - tailStart + 1, argv + tailStart - 1);
  state.report = report;
  state.terminal = TerminalUse::kControllingTerminal;

  PosixServices services(std::move(state));
  return EnterProgram(services);
}
