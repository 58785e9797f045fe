#include "platform/posix/dos_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/posix/dos_error_codes.h"

namespace platform::posix {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::optional<std::string> RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) {
    return std::nullopt;
  }
  return std::string(resolved);
}

std::string JoinRelative(std::string_view relative, std::string_view name) {
  return relative.empty() ? std::string(name) : std::string(relative) + "/" + std::string(name);
}

}  // namespace

std::string UpperCaseName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return upper;
}

std::string JoinHostPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') {
    path += '/';
  }
  path += name;
  return path;
}

std::optional<std::string> FindEntryIgnoringCase(const std::string& hostFolder,
                                                 std::string_view name) {
  std::string wanted(name);
  struct stat status;
  if (lstat(JoinHostPath(hostFolder, wanted).c_str(), &status) == 0) {
    return wanted;
  }
  DIR* directory = opendir(hostFolder.c_str());
  if (directory == nullptr) {
    return std::nullopt;
  }
  std::optional<std::string> found;
  while (dirent* entry = readdir(directory)) {
    if (strcasecmp(entry->d_name, wanted.c_str()) == 0) {
      if (!found || std::string_view(entry->d_name) < *found) {
        found = std::string(entry->d_name);
      }
    }
  }
  closedir(directory);
  if (!found) {
    errno = 0;
  }
  return found;
}

DosPaths::DosPaths(const PcConfig& config, Resolution resolution) : folders_(config.driveFolders) {
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (folders_[drive]) {
      beneath_[drive] = BeneathFolder(*folders_[drive], resolution);
    }
  }
}

void DosPaths::Start(std::uint8_t drive, std::vector<std::string> directory) {
  currentDrive_ = drive;
  currentDirectories_[drive] = std::move(directory);
}

bool DosPaths::DriveExists(std::uint8_t drive) const {
  return drive < kDriveCount && folders_[drive].has_value();
}

DosResult<DosLocation> DosPaths::Locate(std::string_view dosPath) const {
  DosLocation location;
  location.drive = currentDrive_;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    char letter = dosPath[0];
    if (letter >= 'a' && letter <= 'z') {
      letter = static_cast<char>(letter - 'a' + 'A');
    }
    if (letter < 'A' || letter > 'Z') {
      return {{}, kInvalidDrive};
    }
    location.drive = static_cast<std::uint8_t>(letter - 'A');
    dosPath.remove_prefix(2);
  }
  if (!DriveExists(location.drive)) {
    return {{}, kInvalidDrive};
  }
  if (dosPath.empty() || !IsSeparator(dosPath.front())) {
    location.names = currentDirectories_[location.drive];
  }
  while (!dosPath.empty()) {
    std::size_t length = 0;
    while (length < dosPath.size() && !IsSeparator(dosPath[length])) {
      ++length;
    }
    std::string_view name = dosPath.substr(0, length);
    dosPath.remove_prefix(length < dosPath.size() ? length + 1 : length);
    if (name.empty() || name == ".") {
      continue;
    }
    if (name == "..") {
      if (!location.names.empty()) {
        location.names.pop_back();
      }
      continue;
    }
    location.names.emplace_back(name);
  }
  return {std::move(location), kNoError};
}

DosResult<DosPattern> DosPaths::LocatePattern(std::string_view dosPath) const {
  std::size_t split = dosPath.find_last_of("\\/");
  std::string_view directory;
  std::string_view pattern;
  if (split == std::string_view::npos) {
    std::size_t driveLength = dosPath.size() >= 2 && dosPath[1] == ':' ? 2 : 0;
    directory = dosPath.substr(0, driveLength);
    pattern = dosPath.substr(driveLength);
  } else {
    directory = dosPath.substr(0, split + 1);
    pattern = dosPath.substr(split + 1);
  }
  DosResult<DosLocation> location = Locate(directory);
  if (!location.ok()) {
    return {{}, location.error};
  }
  DosPattern result;
  result.directory = std::move(location.value);
  result.pattern = pattern.empty() ? std::string("*.*") : std::string(pattern);
  return {std::move(result), kNoError};
}

DosResult<std::string> DosPaths::HostDirectory(std::uint8_t drive,
                                               std::span<const std::string> names,
                                               std::vector<std::string>* hostNames) const {
  if (!DriveExists(drive)) {
    return {{}, kInvalidDrive};
  }
  std::string folder = *folders_[drive];
  std::string relative;
  if (hostNames != nullptr) {
    hostNames->clear();
  }
  for (const std::string& name : names) {
    // Each directory is opened beneath the drive's folder before its own
    // entries are looked at, so that no listing outside it is ever read. The
    // name as given is tried first: it wins over other cases, as in
    // FindEntryIgnoringCase, and is mostly the one on the disk.
    std::string hostName = name;
    int directory = beneath_[drive].Open(JoinRelative(relative, hostName), O_PATH | O_DIRECTORY);
    if (directory < 0 && errno == ENOENT) {
      std::optional<std::string> found = FindEntryIgnoringCase(folder, name);
      if (!found) {
        return {{}, DosErrorOfLookup(errno, kPathNotFound)};
      }
      hostName = *found;
      directory = beneath_[drive].Open(JoinRelative(relative, hostName), O_PATH | O_DIRECTORY);
    }
    if (directory < 0) {
      return {{}, DosErrorOfLookup(errno, kPathNotFound)};
    }
    close(directory);
    folder = JoinHostPath(folder, hostName);
    relative = JoinRelative(relative, hostName);
    if (hostNames != nullptr) {
      hostNames->push_back(hostName);
    }
  }
  return {std::move(folder), kNoError};
}

DosResult<HostFile> DosPaths::MapFile(std::string_view dosPath) const {
  DosResult<DosLocation> location = Locate(dosPath);
  if (!location.ok()) {
    return {{}, location.error};
  }
  const std::uint8_t drive = location.value.drive;
  const std::vector<std::string>& names = location.value.names;
  if (names.empty()) {
    return {{*folders_[drive], true, drive, ""}, kNoError};
  }
  std::vector<std::string> hostNames;
  DosResult<std::string> folder =
      HostDirectory(drive, std::span(names).first(names.size() - 1), &hostNames);
  if (!folder.ok()) {
    return {{}, folder.error};
  }
  std::string relative;
  for (const std::string& name : hostNames) {
    relative = JoinRelative(relative, name);
  }
  std::optional<std::string> found = FindEntryIgnoringCase(folder.value, names.back());
  if (!found && OutOfHandles(errno)) {
    return {{}, kTooManyOpenFiles};
  }
  const bool exists = found.has_value();
  const std::string name = exists ? *found : UpperCaseName(names.back());
  return {{JoinHostPath(folder.value, name), exists, drive, JoinRelative(relative, name)},
          kNoError};
}

DosResult<HostFile> DosPaths::ResolveFile(std::string_view dosPath) const {
  DosResult<HostFile> file = MapFile(dosPath);
  if (!file.ok()) {
    return file;
  }
  std::optional<std::string> resolved = beneath_[file.value.drive].Resolve(file.value.relativePath);
  if (!resolved) {
    return {{}, DosErrorOfBeneath(errno)};
  }
  file.value.hostPath = std::move(*resolved);
  return file;
}

DosError DosPaths::ChangeDirectory(std::string_view dosPath) {
  if (dosPath.empty()) {
    return kPathNotFound;
  }
  DosResult<DosLocation> location = Locate(dosPath);
  if (!location.ok()) {
    return location.error;
  }
  std::vector<std::string> hostNames;
  DosResult<std::string> folder =
      HostDirectory(location.value.drive, location.value.names, &hostNames);
  if (!folder.ok()) {
    return folder.error;
  }
  currentDirectories_[location.value.drive] = std::move(hostNames);
  return kNoError;
}

std::string DosPaths::CurrentHostDirectory() const {
  if (!DriveExists(currentDrive_)) {
    return std::string();
  }
  std::string folder = *folders_[currentDrive_];
  for (const std::string& name : currentDirectories_[currentDrive_]) {
    folder = JoinHostPath(folder, name);
  }
  return folder;
}

int DosPaths::OpenCurrentDirectory() const {
  std::string relative;
  for (const std::string& name : currentDirectories_[currentDrive_]) {
    relative = relative.empty() ? name : relative + "/" + name;
  }
  return beneath_[currentDrive_].Open(relative, O_PATH | O_DIRECTORY);
}

std::string DosPaths::CurrentDosDirectory() const {
  std::string path(1, static_cast<char>('A' + currentDrive_));
  path += ":\\";
  const std::vector<std::string>& names = currentDirectories_[currentDrive_];
  for (std::size_t i = 0; i < names.size(); ++i) {
    path += i == 0 ? "" : "\\";
    path += names[i];
  }
  return path;
}

std::optional<DosLocation> DosPaths::LocateHostDirectory(const PcConfig& config,
                                                         std::string_view hostDirectory) {
  std::optional<std::string> directory = RealPath(std::string(hostDirectory));
  if (!directory) {
    return std::nullopt;
  }
  std::optional<DosLocation> best;
  std::size_t bestLength = 0;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (!config.driveFolders[drive]) {
      continue;
    }
    std::optional<std::string> folder = RealPath(*config.driveFolders[drive]);
    if (!folder) {
      continue;
    }
    std::string prefix = folder->back() == '/' ? *folder : *folder + "/";
    bool inside = *directory == *folder || directory->starts_with(prefix);
    if (!inside || (best && folder->size() <= bestLength)) {
      continue;
    }
    DosLocation location;
    location.drive = static_cast<std::uint8_t>(drive);
    std::string_view rest =
        std::string_view(*directory).substr(std::min(prefix.size(), directory->size()));
    while (!rest.empty()) {
      std::size_t slash = rest.find('/');
      std::string_view name = rest.substr(0, slash);
      if (!name.empty()) {
        location.names.emplace_back(name);
      }
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    best = std::move(location);
    bestLength = folder->size();
  }
  return best;
}

}  // namespace platform::posix
