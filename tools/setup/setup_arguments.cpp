#include "setup/setup_arguments.h"

#include <vector>

namespace setup {
namespace {

std::vector<std::string_view> Words(std::string_view tail) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < tail.size()) {
    const std::size_t start = tail.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) {
      break;
    }
    std::size_t end = tail.find_first_of(" \t", start);
    if (end == std::string_view::npos) {
      end = tail.size();
    }
    words.push_back(tail.substr(start, end - start));
    at = end;
  }
  return words;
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
  bool homeGiven = false;
  for (const std::string_view word : Words(tail)) {
    if (IsSwitch(word, '?')) {
      arguments.request = Request::kUsage;
      return arguments;
    }
    if (IsSwitch(word, 'Y')) {
      arguments.overwrite = true;
      continue;
    }
    if (homeGiven) {
      return {};
    }
    homeGiven = true;
    arguments.homeDir = word;
  }
  if (!homeGiven) {
    return {};
  }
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
