#pragma once

// A command line as the command processor takes it apart: the program, its
// arguments and the redirections of standard input and output.

#include <optional>
#include <string>
#include <string_view>

namespace command {

struct Redirection {
  std::string path;
  bool append = false;  // ">>": written after what the file holds
};

struct CommandLine {
  std::string program;
  std::string arguments;  // without leading or trailing blanks
  std::optional<std::string> input;
  std::optional<Redirection> output;
};

// Splits line into program, arguments, "<file", ">file" and ">>file" (with
// or without blanks around them); the last redirection of a kind counts.
CommandLine ParseCommandLine(std::string_view line);

// The line a tail gives "/C" (or "/c"), or none when the tail has no "/C".
std::optional<std::string_view> LineAfterSwitch(std::string_view tail);

// Whether a redirection names the NUL device: NUL or NUL:, any case.
bool IsNulDevice(std::string_view path);

}  // namespace command
