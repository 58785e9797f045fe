#include "fingerprints/sector_capture.h"

#include <array>

#include "fingerprints/fingerprint_files.h"
#include "host/command_runner.h"
#include "host/error_report.h"
#include "host/file_operations.h"
#include "host/path_names.h"
#include "host/settings_file.h"

namespace fingerprints {
namespace {

constexpr std::string_view kScriptName = "GETBOOT.SCR";
constexpr std::string_view kDebuggerCommand = "DEBUG";
constexpr std::string_view kPartitionTool = "GETPART.EXE";
constexpr std::string_view kDiskTool = "GETBAITS.EXE";

// The names under which the command processor runs the command DEBUG, in
// the order it tries them in each directory.
constexpr std::array<std::string_view, 3> kDebuggerFiles{"DEBUG.COM", "DEBUG.EXE", "DEBUG.BAT"};

bool DebuggerIn(platform::Services& pc, std::string_view directory) {
  for (const std::string_view file : kDebuggerFiles) {
    const std::string candidate = host::InDirectory(directory, file);
    // A directory DOS would refuse (a missing drive, a wildcard) is passed
    // over, as the command processor passes it over.
    if (host::PathMessage(pc, candidate, host::Wildcards::kRefused).empty() &&
        host::FileExists(pc, candidate)) {
      return true;
    }
  }
  return false;
}

// Whether the command processor would find DEBUG: in the current directory
// (the home directory), then in each directory of PATH.
bool DebuggerFound(platform::Services& pc) {
  if (DebuggerIn(pc, "")) {
    return true;
  }
  const std::optional<std::string> path = pc.Environment("PATH");
  std::string_view entries = path ? std::string_view(*path) : std::string_view{};
  while (!entries.empty()) {
    const std::size_t semicolon = entries.find(';');
    const std::string_view entry = entries.substr(0, semicolon);
    if (!entry.empty() && DebuggerIn(pc, entry)) {
      return true;
    }
    if (semicolon == std::string_view::npos) {
      break;
    }
    entries.remove_prefix(semicolon + 1);
  }
  return false;
}

// Runs homeDir\name with its output to NUL. A tool that never ran must not
// read as one that found nothing: a missing one ends the run first.
void RunHomeTool(platform::Services& pc, std::string_view name) {
  const std::string tool = HomePath(name);
  if (!host::FileExists(pc, tool)) {
    host::FailOn(pc, tool, host::kFileNotFound);
  }
  host::RunCommand(pc, tool + " >NUL");
}

}  // namespace

std::vector<std::string> BootScriptLines(std::string_view driveDigit, std::string_view baseName) {
  std::string name = "n ";
  name += baseName;
  name += ".SEC";
  // Lower-case l: the debugger's load command, not the digit one.
  std::string load = "l100 ";
  load += driveDigit;
  load += " 0 1";
  // Built at once from views: no growing vector's code for a fixed script.
  const std::array<std::string_view, 6> lines{name, load, "rcx", "200", "w", "q"};
  return {lines.begin(), lines.end()};
}

void CaptureBootSector(platform::Services& pc, std::string_view driveDigit,
                       std::string_view baseName) {
  // A debugger that never ran must not read as a drive that could not be
  // read: the run names what is missing instead.
  if (!DebuggerFound(pc)) {
    host::FailOn(pc, kDebuggerCommand, host::kFileNotFound);
  }
  const std::string script = HomePath(kScriptName);
  host::WriteScript(pc, script, BootScriptLines(driveDigit, baseName));
  // The debugger reads the script by its bare name from the current
  // directory, which the run has made the home directory.
  host::RunCommand(pc, "DEBUG <GETBOOT.SCR >NUL");
  host::DeleteFile(pc, script);
}

void CapturePartitionTable(platform::Services& pc) {
  RunHomeTool(pc, kPartitionTool);
}

std::string CaptureBaitsOnDisk(platform::Services& pc) {
  // The captures of an earlier run would pass for ones the tool did not make.
  ClearCapture(pc, kDiskCaptures);
  // The tool finds each bait by the very path the checker opens; the list
  // goes with the captures, which kDiskCaptures matches too.
  // One line of lines: the script's writer ends the last.
  std::string list;
  for (const host::BaitEntry& bait : host::settings.bait) {
    if (!list.empty()) {
      list += "\r\n";
    }
    list += HomePath(bait.name);
  }
  host::WriteScript(pc, kDiskBaitList, {&list, 1});
  RunHomeTool(pc, kDiskTool);
  // A missing capture reads as none, and is left behind empty.
  return host::ReadHead(pc, kDiskEntriesCapture, kDiskEntriesBytes + 1);
}

void ClearCapture(platform::Services& pc, std::string_view path) {
  if (host::FileExists(pc, path)) {
    host::DeleteFile(pc, path);
  }
}

std::optional<std::string> TakeCapture(platform::Services& pc, std::string_view path,
                                       std::int16_t count) {
  if (!host::FileExists(pc, path)) {
    return std::nullopt;
  }
  std::string image = host::ReadHead(pc, path, count);
  host::DeleteFile(pc, path);
  return image;
}

}  // namespace fingerprints
