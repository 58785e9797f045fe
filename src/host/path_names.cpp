#include "host/path_names.h"

#include <algorithm>

#include "host/error_report.h"

namespace host {
namespace {

constexpr std::string_view kForbidden = "\"+,:;<=>[]|";
constexpr std::string_view kDeviceNames[] = {"CON",  "NUL",  "AUX",  "PRN",  "CLOCK$", "COM1",
                                             "COM2", "COM3", "COM4", "LPT1", "LPT2",   "LPT3"};

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view LastName(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

bool IsDeviceName(std::string_view path) {
  std::string_view name = LastName(path);
  name = name.substr(0, name.find('.'));
  // DOS pads a name with blanks to its eight characters, so "CON  " is CON;
  // blanks in front are taken off too, to be safe.
  name = WithoutTrailingBlanks(name);
  while (!name.empty() && name.front() == ' ') {
    name.remove_prefix(1);
  }
  for (const std::string_view device : kDeviceNames) {
    if (name.size() == device.size() && std::equal(name.begin(), name.end(), device.begin(),
                                                   [](char a, char b) { return Upper(a) == b; })) {
      return true;
    }
  }
  return false;
}

bool StartsWithName(std::string_view path, std::string_view start) {
  const std::string_view last = LastName(path);
  return last.size() >= start.size() && std::equal(start.begin(), start.end(), last.begin(),
                                                   [](char a, char b) { return a == Upper(b); });
}

std::optional<std::uint8_t> PathDrive(std::string_view path) {
  if (path.size() < 2 || path[1] != ':' || !IsLetter(path[0])) {
    return std::nullopt;
  }
  const char letter = Upper(path[0]);
  return static_cast<std::uint8_t>(letter - 'A');
}

std::string_view BadNameMessage(std::string_view path, Wildcards wildcards) {
  const std::size_t start = PathDrive(path) ? 2 : 0;
  for (std::size_t i = start; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    const bool control = c < 32 || c == 127;
    const bool wildcard = c == '*' || c == '?';
    if (control || kForbidden.find(static_cast<char>(c)) != std::string_view::npos ||
        (wildcard && wildcards == Wildcards::kRefused)) {
      return kBadFileName;
    }
  }
  return {};
}

std::string_view PathMessage(platform::Services& pc, std::string_view path, Wildcards wildcards) {
  const std::string_view bad = BadNameMessage(path, wildcards);
  if (!bad.empty()) {
    return bad;
  }
  if (const std::optional<std::uint8_t> drive = PathDrive(path); drive && !pc.DriveExists(*drive)) {
    return kDeviceUnavailable;
  }
  return {};
}

std::string InDirectory(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':') {
    path += '\\';
  }
  path += name;
  return path;
}

}  // namespace host
