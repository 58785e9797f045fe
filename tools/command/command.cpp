// The command processor: runs the one command line given after /C, with its
// redirections of standard input and output, and ends with that program's
// exit code. It is no interactive shell.

#include <sys/stat.h>

#include <optional>
#include <string>

#include "command_line.h"
#include "host/path_names.h"
#include "platform/posix/posix_services.h"
#include "platform/posix/redirection.h"
#include "platform/program_main.h"
#include "program_search.h"

namespace {

constexpr int kFailed = 1;

int Complain(platform::Services& pc, std::string_view message) {
  pc.WriteStandardOutput(std::string(message) + "\r\n");
  return kFailed;
}

enum class Use { kRead, kWrite };

// The host file a redirection names, through the PC's own path mapping; the
// NUL device is the host's null device.
std::optional<std::string> RedirectionHostPath(platform::Services& pc, std::string_view dosPath,
                                               Use use) {
  if (command::IsNulDevice(dosPath)) {
    return "/dev/null";
  }
  auto* posix = dynamic_cast<platform::posix::PosixServices*>(&pc);
  if (posix == nullptr || dosPath.empty() ||
      !host::PathMessage(pc, dosPath, host::Wildcards::kRefused).empty()) {
    return std::nullopt;
  }
  const platform::DosResult<platform::posix::HostFile> file = posix->HostFileOf(dosPath);
  if (!file.ok() || (use == Use::kRead && !file.value.exists)) {
    return std::nullopt;
  }
  return file.value.hostPath;
}

// A file its owner may not write is read-only on this host, whoever runs the
// command processor: root could open it, DOS would not.
bool IsReadOnlyFile(const std::string& hostPath) {
  struct stat status;
  return stat(hostPath.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         (status.st_mode & S_IWUSR) == 0;
}

}  // namespace

int ProgramMain(platform::Services& pc) {
  const std::string tail = pc.CommandTail();
  const std::optional<std::string_view> line = command::LineAfterSwitch(tail);
  if (!line) {
    return Complain(pc, "Usage: COMMAND /C command line");
  }
  const command::CommandLine parsed = command::ParseCommandLine(*line);
  if (parsed.program.empty()) {
    return 0;
  }
  const std::optional<std::string> program = command::FindProgram(pc, parsed.program);
  if (!program) {
    return Complain(pc, "Bad command or file name");
  }

  // Standard output is redirected last, so that the messages above and the
  // one for a missing input file still reach the caller's output.
  platform::posix::StandardRedirection redirection;
  if (parsed.input) {
    const std::optional<std::string> hostPath = RedirectionHostPath(pc, *parsed.input, Use::kRead);
    if (!hostPath || !redirection.RedirectInput(*hostPath)) {
      return Complain(pc, "File not found");
    }
  }
  if (parsed.output) {
    const std::optional<std::string> hostPath =
        RedirectionHostPath(pc, parsed.output->path, Use::kWrite);
    if (hostPath && IsReadOnlyFile(*hostPath)) {
      return Complain(pc, "Access denied");
    }
    if (!hostPath || !redirection.RedirectOutput(*hostPath, parsed.output->append)) {
      return Complain(pc, "File creation error");
    }
  }
  const std::string programTail = parsed.arguments.empty() ? "" : " " + parsed.arguments;
  const platform::DosResult<std::uint8_t> ran = pc.Execute(*program, programTail);
  redirection.Restore();
  if (ran.error == platform::kInsufficientMemory) {
    return Complain(pc, "Insufficient memory");
  }
  if (!ran.ok()) {
    return Complain(pc, "Bad command or file name");
  }
  return ran.value;
}
