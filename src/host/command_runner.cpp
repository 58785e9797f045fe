#include "host/command_runner.h"

#include <optional>
#include <string>

#include "host/error_report.h"

namespace host {
namespace {

constexpr std::size_t kLongestLine = 124;
constexpr std::string_view kDefaultCommandProcessor = "\\COMMAND.COM";

}  // namespace

void RunCommand(platform::Services& pc, std::string_view line) {
  if (line.size() > kLongestLine) {
    Fail(pc, kIllegalFunctionCall);
  }
  const std::optional<std::string> comspec = pc.Environment("COMSPEC");
  const std::string processor = comspec ? *comspec : std::string(kDefaultCommandProcessor);
  std::string tail = "/C ";
  tail += line;
  // The command's exit code and what it did are not examined: only a start
  // that DOS refuses is a failure.
  const platform::DosResult<std::uint8_t> ran = pc.Execute(processor, tail);
  if (ran.error == platform::kInsufficientMemory) {
    Fail(pc, kOutOfMemory);
  }
  if (!ran.ok()) {
    Fail(pc, kIllegalFunctionCall);
  }
}

void ExitWith(platform::Services& pc, std::int16_t status) {
  pc.Exit(static_cast<std::uint8_t>(static_cast<std::uint16_t>(status) & 0xFF));
  __builtin_unreachable();
}

}  // namespace host
