#include "host/command_runner.h"

#include <optional>
#include <string>

#include "host/error_report.h"

namespace host {
namespace {

// The bytes after the length byte of a program's command tail: the tail and
// the carriage return that ends it. A command processor given a tail without
// its carriage return may not end: FreeCOM reports a corrupt command line and
// waits at its own prompt.
constexpr std::size_t kCommandTailField = 127;
constexpr std::string_view kRunSwitch = "/C ";
constexpr std::string_view kDefaultCommandProcessor = "\\COMMAND.COM";

}  // namespace

bool CommandLineFits(std::string_view line) {
  return kRunSwitch.size() + line.size() + 1 <= kCommandTailField;
}

std::uint8_t RunCommand(platform::Services& pc, std::string_view line) {
  if (!CommandLineFits(line)) {
    Fail(pc, kIllegalFunctionCall);
  }
  const std::optional<std::string> comspec = pc.Environment("COMSPEC");
  const std::string processor = comspec ? *comspec : std::string(kDefaultCommandProcessor);
  std::string tail(kRunSwitch);
  tail += line;
  // What the command did is left to the caller: only a start that DOS
  // refuses is a failure here.
  const platform::DosResult<std::uint8_t> ran = pc.Execute(processor, tail);
  if (ran.error == platform::kInsufficientMemory) {
    Fail(pc, kOutOfMemory);
  }
  if (!ran.ok()) {
    Fail(pc, kIllegalFunctionCall);
  }
  return ran.value;
}

void ExitWith(platform::Services& pc, std::int16_t status) {
  pc.Exit(static_cast<std::uint8_t>(static_cast<std::uint16_t>(status) & 0xFF));
  __builtin_unreachable();
}

}  // namespace host
