#include "fingerprints/sector_capture.h"

#include "fingerprints/fingerprint_files.h"
#include "host/command_runner.h"
#include "host/file_operations.h"

namespace fingerprints {
namespace {

constexpr std::string_view kScriptName = "GETBOOT.SCR";

}  // namespace

std::vector<std::string> BootScriptLines(std::string_view driveDigit, std::string_view baseName) {
  std::vector<std::string> lines;
  lines.reserve(6);
  std::string name = "n ";
  name += baseName;
  name += ".SEC";
  lines.push_back(name);
  // Lower-case l: the debugger's load command, not the digit one.
  std::string load = "l100 ";
  load += driveDigit;
  load += " 0 1";
  lines.push_back(load);
  lines.emplace_back("rcx");
  lines.emplace_back("200");
  lines.emplace_back("w");
  lines.emplace_back("q");
  return lines;
}

void CaptureBootSector(platform::Services& pc, std::string_view driveDigit,
                       std::string_view baseName) {
  const std::string script = HomePath(kScriptName);
  host::WriteScript(pc, script, BootScriptLines(driveDigit, baseName));
  // The debugger reads the script by its bare name from the current
  // directory, which the run has made the home directory.
  host::RunCommand(pc, "DEBUG <GETBOOT.SCR >NUL");
  host::DeleteFile(pc, script);
}

void CapturePartitionTable(platform::Services& pc) {
  host::RunCommand(pc, HomePath("GETPART.EXE") + " >NUL");
}

void ClearCapture(platform::Services& pc, std::string_view path) {
  if (host::FileExists(pc, path)) {
    host::DeleteFile(pc, path);
  }
}

std::optional<std::string> ReadCapture(platform::Services& pc, std::string_view path,
                                       std::int16_t count) {
  if (!host::FileExists(pc, path)) {
    return std::nullopt;
  }
  std::string image = host::ReadHead(pc, path, count);
  if (image.empty()) {
    return std::nullopt;
  }
  return image;
}

}  // namespace fingerprints
