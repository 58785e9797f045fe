// Fuzzing the command processor's line parser: any line must split into a
// program, arguments and redirections made only of its own bytes, none of
// them holding a blank or a redirection sign.

#include <string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "command_line.h"

namespace {

void Require(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

bool HoldsNone(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) == std::string_view::npos;
}

bool IsTrimmed(std::string_view text) {
  return text.empty() ||
         (HoldsNone(text.substr(0, 1), " \t") && HoldsNone(text.substr(text.size() - 1), " \t"));
}

// glibc's memmem stays linear for long parts, where a plain search would not.
bool IsPartOf(std::string_view part, std::string_view whole) {
  return part.empty() || memmem(whole.data(), whole.size(), part.data(), part.size()) != nullptr;
}

bool IsViewInto(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view tail(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string_view> line = command::LineAfterSwitch(tail);
  if (line) {
    Require(IsTrimmed(*line) && IsViewInto(*line, tail));
  }
  const std::string_view text = line.value_or(tail);
  const command::CommandLine parsed = command::ParseCommandLine(text);

  Require(HoldsNone(parsed.program, " \t<>") && IsPartOf(parsed.program, text));
  Require(HoldsNone(parsed.arguments, "<>") && IsTrimmed(parsed.arguments));
  Require(parsed.program.size() + parsed.arguments.size() <= text.size());
  Require(!parsed.program.empty() || parsed.arguments.empty());
  Require(parsed.input.has_value() == (text.find('<') != std::string_view::npos));
  Require(parsed.output.has_value() == (text.find('>') != std::string_view::npos));
  if (parsed.input) {
    Require(HoldsNone(*parsed.input, " \t<>") && IsPartOf(*parsed.input, text));
  }
  if (parsed.output) {
    Require(HoldsNone(parsed.output->path, " \t<>") && IsPartOf(parsed.output->path, text));
    if (command::IsNulDevice(parsed.output->path)) {
      Require(parsed.output->path.size() == 3 || parsed.output->path.size() == 4);
    }
  }
  return 0;
}
