#include "checks/bait_companions.h"

#include <array>
#include <cstdint>

#include "fingerprints/fingerprint_files.h"
#include "host/error_report.h"
#include "host/path_names.h"
#include "host/settings_file.h"

namespace checks {
namespace {

constexpr std::array<std::string_view, 3> kProgramExtensions{"COM", "EXE", "BAT"};
constexpr std::uint8_t kSearchedAttributes =
    platform::kAttributeHidden | platform::kAttributeSystem;

bool SameName(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) {
    return false;
  }
  for (std::size_t index = 0; index < left.size(); ++index) {
    char a = left[index];
    char b = right[index];
    a = a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a;
    b = b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : b;
    if (a != b) {
      return false;
    }
  }
  return true;
}

// Where the last name of a path starts.
std::size_t NameStart(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

bool IsProgramName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    return false;
  }
  const std::string_view extension = name.substr(dot + 1);
  for (const std::string_view program : kProgramExtensions) {
    if (SameName(extension, program)) {
      return true;
    }
  }
  return false;
}

bool IsBaitPath(std::string_view path) {
  for (const host::BaitEntry& bait : host::settings.bait) {
    if (SameName(path, fingerprints::HomePath(bait.name))) {
      return true;
    }
  }
  return false;
}

bool IsNoMatch(platform::DosError error) {
  return error == platform::kFileNotFound || error == platform::kNoMoreFiles ||
         error == platform::kPathNotFound;
}

}  // namespace

std::string CompanionOf(platform::Services& pc, std::string_view baitPath) {
  // A bait name that is itself a pattern would search for other names.
  if (const std::string_view message = host::PathMessage(pc, baitPath, host::Wildcards::kRefused);
      !message.empty()) {
    host::Fail(pc, message);
  }
  const std::size_t nameStart = NameStart(baitPath);
  std::string pattern(baitPath.substr(0, baitPath.find('.', nameStart)));
  pattern += ".*";
  const std::string_view directory = baitPath.substr(0, nameStart);
  for (platform::DosResult<platform::FoundFile> found = pc.FindFirst(pattern, kSearchedAttributes);;
       found = pc.FindNext()) {
    if (!found.ok()) {
      if (IsNoMatch(found.error)) {
        return {};
      }
      host::Fail(pc, host::MessageForDosError(pc, found.error));
    }
    if ((found.value.attributes & platform::kAttributeDirectory) != 0 ||
        !IsProgramName(found.value.name)) {
      continue;
    }
    std::string path(directory);
    path += found.value.name;
    if (!IsBaitPath(path)) {
      return path;
    }
  }
}

void RefuseCompanions(platform::Services& pc) {
  for (const host::BaitEntry& bait : host::settings.bait) {
    const std::string companion = CompanionOf(pc, fingerprints::HomePath(bait.name));
    if (!companion.empty()) {
      host::FailOn(pc, companion, host::kPathFileAccessError);
    }
  }
}

}  // namespace checks
