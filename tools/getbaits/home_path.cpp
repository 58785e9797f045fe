#include "getbaits/home_path.h"

#include "getbaits/fat_reader.h"

namespace getbaits {

std::optional<HomePath> ParseHomePath(std::string_view path) {
  const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() < 3 || path[1] != ':' || !isSeparator(path[2])) {
    return std::nullopt;
  }
  const char letter = static_cast<char>(path[0] & ~0x20);
  if (letter < 'A' || letter > 'Z') {
    return std::nullopt;
  }
  HomePath home;
  home.drive = static_cast<std::uint8_t>(letter - 'A');
  std::string_view rest = path.substr(3);
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !isSeparator(rest[end])) {
      ++end;
    }
    const std::string_view name = rest.substr(0, end);
    rest = rest.substr(end == rest.size() ? end : end + 1);
    if (name.empty() || name == ".") {
      continue;
    }
    if (name == "..") {
      if (!home.names.empty()) {
        home.names.pop_back();
      }
      continue;
    }
    const std::optional<std::array<char, 11>> field = EntryNameOf(name);
    if (!field) {
      return std::nullopt;
    }
    home.names.push_back(*field);
  }
  return home;
}

}  // namespace getbaits
