// Fuzzing the PC.INI reader: any bytes must give a PC or the reason there is
// none, within the size and line bounds, never a crash or a hang.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/pc_config.h"

namespace {

void Require(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

constexpr std::string_view kRoot = "/pc";

// A host path made from one PC.INI value: absolute, and no longer than the
// longest line could give beside the root.
bool IsHostPathFromOneLine(const std::string& path) {
  return !path.empty() && path.front() == '/' &&
         path.size() <= kRoot.size() + 1 + platform::posix::kPcIniMaximumLineLength;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::posix::PcConfigResult read = platform::posix::ParsePcConfig(kRoot, text);
  if (!read.error.empty()) {
    Require(read.error.rfind("/pc/PC.INI: ", 0) == 0);
    return 0;
  }
  Require(size <= platform::posix::kPcIniMaximumSize);
  Require(text.find('\0') == std::string_view::npos);
  const platform::posix::PcConfig& config = read.config;
  Require(config.root == kRoot);
  for (int drive = 0; drive < platform::posix::kDriveCount; ++drive) {
    if (config.driveFolders[drive]) {
      Require(IsHostPathFromOneLine(*config.driveFolders[drive]));
    }
    if (config.driveSectors[drive]) {
      Require(IsHostPathFromOneLine(config.driveSectors[drive]->hostPath));
    }
  }
  for (const auto& [disk, source] : config.disks) {
    Require(disk >= 0x80);
    Require(IsHostPathFromOneLine(source.hostPath));
  }
  // Every name stands once in the environment, each no longer than a line.
  std::vector<std::string> names;
  for (const auto& [name, value] : config.environment) {
    Require(name.size() <= platform::posix::kPcIniMaximumLineLength);
    Require(value.size() <= platform::posix::kPcIniMaximumLineLength);
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  Require(std::adjacent_find(names.begin(), names.end()) == names.end());
  return 0;
}
