#include "support/temp_pc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/posix/dos_paths.h"
#include "platform/posix/pc_config.h"
#include "platform/posix/posix_services.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;
using platform::posix::PcConfigResult;

}  // namespace

TempPc::TempPc(std::string_view pcIni) {
  std::string pattern = (fs::temp_directory_path() / "baitward-pc-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a PC folder from " << pattern;
    return;
  }
  root_ = name.data();
  WriteHostFile("PC.INI", pcIni);
  PcConfigResult read = platform::posix::ReadPcConfig(root_);
  if (!read.error.empty()) {
    ADD_FAILURE() << read.error;
    return;
  }
  for (const auto& folder : read.config.driveFolders) {
    if (folder) {
      std::error_code ignored;
      fs::create_directories(*folder, ignored);
    }
  }
}

TempPc::~TempPc() {
  if (!root_.empty()) {
    std::error_code ignored;
    // Tests make read-only files; give the owner write access back first.
    for (auto it = fs::recursive_directory_iterator(root_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (!it->is_symlink(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
    fs::remove_all(root_, ignored);
  }
}

std::string TempPc::HostPath(std::string_view relative) const {
  return root_ + "/" + std::string(relative);
}

void TempPc::WriteHostFile(std::string_view relative, std::string_view bytes) const {
  fs::path path = HostPath(relative);
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    ADD_FAILURE() << "cannot write " << path;
  }
}

std::string TempPc::ReadHostFile(std::string_view relative) const {
  std::ifstream file(HostPath(relative), std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool TempPc::HostFileExists(std::string_view relative) const {
  std::error_code ignored;
  return fs::exists(HostPath(relative), ignored);
}

std::unique_ptr<platform::Services> TempPc::Start(std::string_view startDir) const {
  using namespace platform::posix;
  PcConfigResult read = ReadPcConfig(root_);
  if (!read.error.empty()) {
    ADD_FAILURE() << read.error;
  }
  StartState state;
  state.config = std::move(read.config);
  // The start directory is found and made the way a program's own paths are.
  DosPaths paths(state.config);
  platform::DosResult<DosLocation> location = paths.Locate(startDir);
  if (!location.ok()) {
    ADD_FAILURE() << "no drive for start directory " << startDir;
    return std::make_unique<PosixServices>(std::move(state));
  }
  std::string folder = *state.config.driveFolders[location.value.drive];
  std::vector<std::string> hostNames;
  for (const std::string& name : location.value.names) {
    std::optional<std::string> found = FindEntryIgnoringCase(folder, name);
    std::string hostName = found ? *found : UpperCaseName(name);
    folder = JoinHostPath(folder, hostName);
    std::error_code ignored;
    fs::create_directory(folder, ignored);
    hostNames.push_back(hostName);
  }
  state.start.drive = location.value.drive;
  state.start.names = std::move(hostNames);
  state.terminal = TerminalUse::kNone;
  return std::make_unique<PosixServices>(std::move(state));
}

}  // namespace testsupport
