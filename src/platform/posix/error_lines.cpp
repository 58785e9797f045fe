#include "platform/posix/error_lines.h"

#include <errno.h>
#include <unistd.h>

#include "platform/posix/posix_services.h"

namespace platform::posix {
namespace {

constexpr std::string_view kSettingsFileName = "FILELIST.INI";

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperCaseName(a) == UpperCaseName(b);
}

// The checker's settings file missing from where it was looked for: on a PC
// that is the machine itself, most likely because DOSPC was not set.
bool IsMissingSettingsFile(const FailedFile& failed) {
  const std::size_t separator = failed.dosPath.find_last_of('\\');
  const std::string_view name = std::string_view(failed.dosPath).substr(separator + 1);
  return failed.call == FileCall::kOpen && failed.error == kFileNotFound &&
         SameNameIgnoringCase(name, kSettingsFileName);
}

}  // namespace

std::string_view ProgramName() {
  return program_invocation_short_name;
}

std::vector<std::string> FailureLines(std::string_view program, std::string_view message,
                                      const std::optional<FailedFile>& failed,
                                      bool pcIsTheMachine) {
  std::string line(program);
  line += ": ";
  if (failed) {
    line += failed->dosPath;
    line += ": ";
  }
  line += message;
  std::vector<std::string> lines{line};
  if (failed && pcIsTheMachine && IsMissingSettingsFile(*failed)) {
    lines.push_back(std::string(program) +
                    ": without DOSPC the PC is this machine itself (C: is /); to name another, "
                    "set DOSPC to a PC folder holding PC.INI (see baitward(1))");
  }
  return lines;
}

std::string TerminalSizeNotice(std::string_view program, TerminalSize size) {
  return std::string(program) + ": the terminal is " + std::to_string(size.columns) + "x" +
         std::to_string(size.rows) + "; the screen needs " + std::to_string(kScreenColumns) + "x" +
         std::to_string(kScreenRows);
}

bool ErrorLines::OnScreenTerminal() const {
  return terminal_.Shows(STDERR_FILENO);
}

void ErrorLines::Notice(std::string_view line) {
  if (OnScreenTerminal()) {
    AtEnd(line);
    return;
  }
  WriteAll(STDERR_FILENO, std::string(line) + "\n");
}

void ErrorLines::AtEnd(std::string_view line) {
  held_.emplace_back(line);
}

void ErrorLines::Finish() {
  for (const std::string& line : held_) {
    WriteAll(STDERR_FILENO, line + "\n");
  }
  held_.clear();
}

}  // namespace platform::posix
