#include "checks/bait_companions.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "fingerprints/fingerprint_files.h"
#include "host/error_report.h"
#include "host/path_names.h"
#include "host/settings_file.h"

namespace checks {
namespace {

// The extensions of the programs DOS runs by name.
constexpr std::array<std::string_view, 3> kProgramExtensions{".COM", ".EXE", ".BAT"};
constexpr std::uint8_t kSearchedAttributes =
    platform::kAttributeHidden | platform::kAttributeSystem;

char Upper(char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

// Whether two names are one to DOS, which ignores the case of letters.
bool SameName(std::string_view left, std::string_view right) {
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(),
                    [](char a, char b) { return Upper(a) == Upper(b); });
}

bool IsBaitName(std::string_view name) {
  for (const host::BaitEntry& bait : host::settings.bait) {
    if (SameName(name, bait.name)) {
      return true;
    }
  }
  return false;
}

// Whether a file of that exact name is there, hidden and system ones too.
bool Present(platform::Services& pc, std::string_view path) {
  // A bait name that is itself a pattern would match other names.
  if (const std::string_view message = host::PathMessage(pc, path, host::Wildcards::kRefused);
      !message.empty()) {
    host::Fail(pc, message);
  }
  const platform::DosResult<platform::FoundFile> found = pc.FindFirst(path, kSearchedAttributes);
  if (found.error == platform::kFileNotFound || found.error == platform::kNoMoreFiles ||
      found.error == platform::kPathNotFound) {
    return false;
  }
  if (!found.ok()) {
    host::Fail(pc, host::MessageForDosError(pc, found.error));
  }
  return true;
}

}  // namespace

std::string CompanionOf(platform::Services& pc, std::string_view baitName) {
  const std::size_t separator = baitName.find_last_of("\\/:");
  const std::size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
  const std::string_view base = baitName.substr(0, baitName.find('.', nameStart));
  for (const std::string_view extension : kProgramExtensions) {
    std::string name(base);
    name += extension;
    if (!IsBaitName(name)) {
      std::string path = fingerprints::HomePath(name);
      if (Present(pc, path)) {
        return path;
      }
    }
  }
  return {};
}

void RefuseCompanions(platform::Services& pc) {
  for (const host::BaitEntry& bait : host::settings.bait) {
    const std::string companion = CompanionOf(pc, bait.name);
    if (!companion.empty()) {
      host::FailOn(pc, companion, host::kPathFileAccessError);
    }
  }
}

}  // namespace checks
