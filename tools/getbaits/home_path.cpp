#include "getbaits/home_path.h"

namespace getbaits {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The next name of rest that is neither empty nor ".", rest moved past it.
std::string_view TakeName(std::string_view& rest) {
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) {
      ++end;
    }
    const std::string_view name = rest.substr(0, end);
    rest.remove_prefix(end == rest.size() ? end : end + 1);
    if (!name.empty() && name != ".") {
      return name;
    }
  }
  return {};
}

}  // namespace

bool ParseHomePath(std::string_view path, HomePath& home) {
  if (path.size() < 3 || path[1] != ':' || !IsSeparator(path[2])) {
    return false;
  }
  const char letter = static_cast<char>(path[0] & ~0x20);
  if (letter < 'A' || letter > 'Z') {
    return false;
  }
  home.drive = static_cast<std::uint8_t>(letter - 'A');
  home.directories = path.substr(3);
  std::string_view rest = home.directories;
  for (std::string_view name = TakeName(rest); !name.empty(); name = TakeName(rest)) {
    EntryName field;
    if (name == ".." || !EntryNameOf(name, field)) {
      return false;
    }
  }
  return true;
}

bool TakeDirectory(std::string_view& rest, EntryName& name) {
  const std::string_view taken = TakeName(rest);
  return !taken.empty() && EntryNameOf(taken, name);
}

}  // namespace getbaits
