#include "debian_package.h"

#include <filesystem>
#include <vector>

#include "platform/program_test_support.h"

namespace installtest {
namespace {

namespace fs = std::filesystem;
using platformtest::Finished;
using platformtest::RunProgram;

// The one file in folder whose name ends in suffix; empty unless just one.
std::string OnlyFileEndingIn(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      found.push_back(entry.path().string());
    }
  }
  return found.size() == 1 ? found[0] : std::string();
}

}  // namespace

BuiltPackages::BuiltPackages() {
  if (scratch_.Root().empty()) {
    error_ = "cannot make a folder in " + fs::temp_directory_path().string();
    return;
  }
  const std::string folder = scratch_.Path("packages");
  const Finished cpack =
      RunProgram(BAITWARD_CPACK,
                 {"--config", std::string(BAITWARD_BUILD_DIR) + "/CPackConfig.cmake", "-B", folder},
                 scratch_.Root(), std::nullopt);
  deb_ = OnlyFileEndingIn(folder, ".deb");
  tarball_ = OnlyFileEndingIn(folder, ".tar.gz");
  if (cpack.status != 0 || deb_.empty() || tarball_.empty()) {
    error_ =
        "cpack ended with " + std::to_string(cpack.status) + ":\n" + cpack.output + cpack.errors;
  }
}

std::string BuiltPackages::UnpackedRoot() {
  const std::string root = scratch_.Path("root");
  const Finished unpack = RunProgram("/usr/bin/dpkg-deb", {"-x", deb_, root}, "/", std::nullopt);
  if (unpack.status != 0) {
    error_ = "dpkg-deb -x ended with " + std::to_string(unpack.status) + ":\n" + unpack.errors;
    return {};
  }
  return root;
}

std::string ControlField(const std::string& deb, const std::string& field) {
  const Finished control = RunProgram("/usr/bin/dpkg-deb", {"-f", deb, field}, "/", std::nullopt);
  std::string value = control.output;
  while (!value.empty() && value.back() == '\n') {
    value.pop_back();
  }
  return value;
}

}  // namespace installtest
