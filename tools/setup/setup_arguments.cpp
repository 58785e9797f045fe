#include "setup/setup_arguments.h"

#include <algorithm>
#include <vector>

namespace setup {
namespace {

// Takes the next blank-separated word off the front of rest; empty at its end.
std::string_view NextWord(std::string_view& rest) {
  const std::size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

// A switch of one character, "/Y" or "/y" for letter 'Y'.
bool IsSwitch(std::string_view word, char upper) {
  if (word.size() != 2 || word[0] != '/') {
    return false;
  }
  const char given = word[1] >= 'a' && word[1] <= 'z' ? static_cast<char>(word[1] - 32) : word[1];
  return given == upper;
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "X:\name...": the checker forms every path from it and changes to it, so
// it must name one directory whatever the current one is.
bool IsFullDirectory(std::string_view path) {
  return path.size() > 3 && IsLetter(path[0]) && path[1] == ':' && path[2] == '\\' &&
         path[3] != '\\';
}

}  // namespace

SetupArguments ParseSetupArguments(std::string_view tail) {
  SetupArguments arguments;
  std::vector<std::string_view> names;
  bool append = false;
  std::string_view rest = tail;
  for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
    if (IsSwitch(word, '?')) {
      arguments.request = Request::kUsage;
      return arguments;
    }
    if (IsSwitch(word, 'Y')) {
      arguments.overwrite = true;
    } else if (IsSwitch(word, 'A')) {
      append = true;
    } else if (names.size() < 3) {
      names.push_back(word);
    } else {
      return {};
    }
  }
  if (append) {
    if (names.size() != 2 || arguments.overwrite) {
      return {};
    }
    arguments.linesFile = names[0];
    arguments.batchFile = names[1];
    arguments.request = Request::kAppend;
    return arguments;
  }
  if (names.size() != 1) {
    return {};
  }
  arguments.homeDir = names[0];
  if (arguments.homeDir.size() > 4 && arguments.homeDir.back() == '\\') {
    arguments.homeDir.pop_back();
  }
  if (!IsFullDirectory(arguments.homeDir) || arguments.homeDir.back() == '\\') {
    return {};
  }
  arguments.request = Request::kWrite;
  return arguments;
}

}  // namespace setup
