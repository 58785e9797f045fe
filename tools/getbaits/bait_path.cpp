#include "getbaits/bait_path.h"

namespace getbaits {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The next name of rest, empty ones too, rest moved past it and its separator.
std::string_view TakeName(std::string_view& rest) {
  std::size_t end = 0;
  while (end < rest.size() && !IsSeparator(rest[end])) {
    ++end;
  }
  const std::string_view name = rest.substr(0, end);
  rest.remove_prefix(end == rest.size() ? end : end + 1);
  return name;
}

}  // namespace

bool BaitPath::Resolve(std::string_view path) {
  // A path that ends in a separator names no file.
  if (path.size() < 4 || path[1] != ':' || !IsSeparator(path[2]) || IsSeparator(path.back())) {
    return false;
  }
  const char letter = static_cast<char>(path[0] & ~0x20);
  if (letter < 'A' || letter > 'Z') {
    return false;
  }
  drive_ = static_cast<std::uint8_t>(letter - 'A');
  text_[0] = letter;
  text_[1] = ':';
  text_[2] = '\\';
  std::size_t length = 3;
  for (std::string_view rest = path.substr(3);;) {
    const std::string_view name = TakeName(rest);
    const bool isFile = rest.empty();
    if (isFile) {
      // The last name is the file's, which "." and ".." are not.
      if (name.empty() || name == "." || name == "..") {
        return false;
      }
    } else if (name.empty() || name == ".") {
      continue;
    } else if (name == "..") {
      // Up to the separator before the last directory; at the root, stays.
      while (length > 3 && text_[length - 1] != '\\') {
        --length;
      }
      if (length > 3) {
        --length;
      }
      continue;
    }
    if (length + 1 + name.size() > text_.size()) {
      return false;
    }
    if (length > 3) {
      text_[length++] = '\\';
    }
    if (isFile) {
      nameAt_ = length;
    }
    for (const char c : name) {
      text_[length++] = c;
    }
    if (isFile) {
      length_ = length;
      return true;
    }
  }
}

bool TakeDirectory(std::string_view& rest, EntryName& name) {
  while (!rest.empty()) {
    const std::string_view taken = TakeName(rest);
    if (!taken.empty()) {
      static_cast<void>(EntryNameOf(taken, name));  // one without the form is found nowhere
      return true;
    }
  }
  return false;
}

}  // namespace getbaits
