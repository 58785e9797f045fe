#include "host/path_names.h"

#include "host/error_report.h"

namespace host {
namespace {

constexpr std::string_view kForbidden = "\"+,:;<=>[]|";

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::optional<std::uint8_t> PathDrive(std::string_view path) {
  if (path.size() < 2 || path[1] != ':' || !IsLetter(path[0])) {
    return std::nullopt;
  }
  const char letter = path[0] >= 'a' ? static_cast<char>(path[0] - 'a' + 'A') : path[0];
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

}  // namespace host
