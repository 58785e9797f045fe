#include "program_search.h"

#include <vector>

#include "host/path_names.h"

namespace command {
namespace {

bool HasDirectory(std::string_view name) {
  return name.find_first_of("\\/") != std::string_view::npos || host::PathDrive(name);
}

bool HasExtension(std::string_view name) {
  const std::size_t lastSeparator = name.find_last_of("\\/:");
  const std::string_view last =
      lastSeparator == std::string_view::npos ? name : name.substr(lastSeparator + 1);
  return last.find('.') != std::string_view::npos;
}

// A file that DOS would open under this name; names it would refuse, and
// directories, are no program.
bool IsFile(platform::Services& pc, const std::string& path) {
  if (!host::PathMessage(pc, path, host::Wildcards::kRefused).empty()) {
    return false;
  }
  const platform::DosResult<platform::Handle> opened = pc.Open(path, platform::Access::kRead);
  if (!opened.ok()) {
    return false;
  }
  static_cast<void>(pc.Close(opened.value));  // only whether it opened counts
  return true;
}

std::optional<std::string> FirstFile(platform::Services& pc,
                                     const std::vector<std::string>& candidates) {
  for (const std::string& candidate : candidates) {
    if (IsFile(pc, candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::vector<std::string> SearchDirectories(platform::Services& pc) {
  std::vector<std::string> directories{""};
  const std::optional<std::string> path = pc.Environment("PATH");
  std::string_view entries = path ? std::string_view(*path) : std::string_view{};
  while (!entries.empty()) {
    const std::size_t semicolon = entries.find(';');
    const std::string_view entry = entries.substr(0, semicolon);
    if (!entry.empty()) {
      directories.emplace_back(entry);
    }
    if (semicolon == std::string_view::npos) {
      break;
    }
    entries.remove_prefix(semicolon + 1);
  }
  return directories;
}

}  // namespace

std::optional<std::string> FindProgram(platform::Services& pc, std::string_view name) {
  if (name.empty()) {
    return std::nullopt;
  }
  const std::string given(name);
  if (HasDirectory(name)) {
    return FirstFile(pc, {given, given + ".COM", given + ".EXE"});
  }
  for (const std::string& directory : SearchDirectories(pc)) {
    const std::optional<std::string> found =
        HasExtension(name) ? FirstFile(pc, {host::InDirectory(directory, name)})
                           : FirstFile(pc, {host::InDirectory(directory, given + ".COM"),
                                            host::InDirectory(directory, given + ".EXE")});
    if (found) {
      return found;
    }
  }
  return std::nullopt;
}

}  // namespace command
