// The CPack packages: a .deb for /usr and a .tar.gz of the relocatable
// tree, each holding what cmake --install puts below its prefix.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "installed_tree.h"
#include "platform/program_test_support.h"

namespace installtest {
namespace {

namespace fs = std::filesystem;
using platformtest::Finished;
using platformtest::RunProgram;

// The one file in folder whose name ends in suffix; empty unless just one.
std::string OnlyFileEndingIn(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      found.push_back(entry.path().string());
    }
  }
  return found.size() == 1 ? found[0] : std::string();
}

// The files of an archive listing, each line's last field, those that end in
// "/" (folders) left out, less their leading part up to the install's root.
std::vector<std::string> ListedFiles(const std::string& listing, const std::string& root) {
  std::vector<std::string> files;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const std::string name = line.substr(line.rfind(' ') + 1);
    if (name.empty() || name.back() == '/') {
      continue;
    }
    files.push_back(name.rfind(root, 0) == 0 ? name.substr(root.size()) : "outside: " + name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> ExpectedFiles() {
  std::vector<std::string> files;
  for (const std::string& entry : ExpectedInstall()) {
    files.push_back(entry.substr(5));
  }
  return files;
}

TEST(Packages, DebAndTarballHoldTheInstall) {
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.Root().empty());
  const Finished cpack = RunProgram(
      BAITWARD_CPACK,
      {"--config", std::string(BAITWARD_BUILD_DIR) + "/CPackConfig.cmake", "-B", scratch.Root()},
      scratch.Root(), std::nullopt);
  ASSERT_EQ(cpack.status, 0) << cpack.output << cpack.errors;

  const std::string deb = OnlyFileEndingIn(scratch.Root(), ".deb");
  ASSERT_FALSE(deb.empty()) << cpack.output;
  const Finished contents = RunProgram("/usr/bin/dpkg-deb", {"-c", deb}, "/", std::nullopt);
  ASSERT_EQ(contents.status, 0) << contents.errors;
  EXPECT_EQ(ListedFiles(contents.output, "./usr/"), ExpectedFiles());
  const Finished depends =
      RunProgram("/usr/bin/dpkg-deb", {"-f", deb, "Depends"}, "/", std::nullopt);
  EXPECT_NE(depends.output.find("libinih1"), std::string::npos) << depends.output;

  const std::string tarball = OnlyFileEndingIn(scratch.Root(), ".tar.gz");
  ASSERT_FALSE(tarball.empty()) << cpack.output;
  const std::string top = fs::path(tarball).filename().string();
  const Finished listing = RunProgram("/bin/tar", {"-tzf", tarball}, "/", std::nullopt);
  ASSERT_EQ(listing.status, 0) << listing.errors;
  EXPECT_EQ(ListedFiles(listing.output, top.substr(0, top.size() - 7) + "/"), ExpectedFiles());
}

}  // namespace
}  // namespace installtest
