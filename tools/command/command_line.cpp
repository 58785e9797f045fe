#include "command_line.h"

namespace command {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::optional<std::string_view> LineAfterSwitch(std::string_view tail) {
  tail = TrimBlanks(tail);
  if (tail.size() < 2 || tail[0] != '/' || Upper(tail[1]) != 'C') {
    return std::nullopt;
  }
  return TrimBlanks(tail.substr(2));
}

CommandLine ParseCommandLine(std::string_view line) {
  CommandLine parsed;
  std::string rest;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c != '<' && c != '>') {
      rest += c;
      ++i;
      continue;
    }
    const bool append = c == '>' && i + 1 < line.size() && line[i + 1] == '>';
    i += append ? 2 : 1;
    while (i < line.size() && IsBlank(line[i])) {
      ++i;
    }
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i]) && line[i] != '<' && line[i] != '>') {
      ++i;
    }
    std::string path(line.substr(start, i - start));
    if (c == '<') {
      parsed.input = std::move(path);
    } else {
      parsed.output = Redirection{std::move(path), append};
    }
    // The blank that separated the redirection stays a separator.
    rest += ' ';
  }
  const std::string_view words = TrimBlanks(rest);
  std::size_t end = 0;
  while (end < words.size() && !IsBlank(words[end])) {
    ++end;
  }
  parsed.program = std::string(words.substr(0, end));
  parsed.arguments = std::string(TrimBlanks(words.substr(end)));
  return parsed;
}

bool IsNulDevice(std::string_view path) {
  if (!path.empty() && path.back() == ':') {
    path.remove_suffix(1);
  }
  return path.size() == 3 && Upper(path[0]) == 'N' && Upper(path[1]) == 'U' &&
         Upper(path[2]) == 'L';
}

}  // namespace command
