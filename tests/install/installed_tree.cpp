#include "installed_tree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/program_test_support.h"

namespace installtest {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::vector<std::string> InstalledPrograms() {
  std::vector<std::string> programs{
      "bin/baitward",           "sbin/baitward-setup",      "libexec/baitward/command",
      "libexec/baitward/debug", "libexec/baitward/getpart", "libexec/baitward/getbaits"};
  if (BAITWARD_HAS_BWSETUP) {
    programs.push_back("bin/bwsetup");
  }
  return programs;
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "baitward-install-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) {
    root_ = pattern;
  }
}

ScratchFolder::~ScratchFolder() {
  if (!root_.empty()) {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
}

std::string ScratchFolder::Path(std::string_view relative) const {
  return root_ + "/" + std::string(relative);
}

std::vector<std::string> ExpectedInstall() {
  std::vector<std::string> expected;
  for (const std::string& program : InstalledPrograms()) {
    expected.push_back("0755 " + program);
  }
  for (int bait = 1; bait <= 5; ++bait) {
    expected.push_back("0755 share/baitward/BAIT" + std::to_string(bait) +
                       (bait == 5 ? ".EXE" : ".COM"));
  }
  expected.push_back("0644 share/baitward/PC.INI");
  for (const char* document :
       {"CHANGELOG.md", "LICENSE", "README", "examples/PC.INI", "examples/baitward.cron",
        "examples/baitward.service", "examples/baitward.timer"}) {
    expected.push_back(std::string("0644 share/doc/baitward/") + document);
  }
  for (const char* page : {"man1/baitward.1.gz", "man1/bwsetup.1.gz", "man8/baitward-setup.8.gz"}) {
    expected.push_back(std::string("0644 share/man/") + page);
  }
  std::sort(expected.begin(), expected.end(),
            [](const std::string& a, const std::string& b) { return a.substr(5) < b.substr(5); });
  return expected;
}

InstalledTree::InstalledTree() {
  if (scratch_.Root().empty()) {
    error_ = "cannot make a folder in " + fs::temp_directory_path().string();
    return;
  }
  prefix_ = scratch_.Path("prefix");
  const platformtest::Finished install = platformtest::RunProgram(
      BAITWARD_CMAKE, {"--install", BAITWARD_BUILD_DIR, "--prefix", prefix_}, scratch_.Root(),
      std::nullopt);
  if (install.status != 0) {
    error_ = "cmake --install ended with " + std::to_string(install.status) + ":\n" +
             install.output + install.errors;
  }
}

std::string InstalledTree::Path(std::string_view relative) const {
  return prefix_ + "/" + std::string(relative);
}

std::map<std::string, TreeEntry> TreeState(const std::string& root) {
  std::map<std::string, TreeEntry> state;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    struct stat status;
    if (lstat(it->path().c_str(), &status) != 0) {
      continue;
    }
    TreeEntry entry;
    entry.mode = status.st_mode;
    entry.mtime = status.st_mtim;
    if (S_ISLNK(status.st_mode)) {
      entry.bytes = fs::read_symlink(it->path(), error).string();
    } else if (S_ISREG(status.st_mode)) {
      entry.bytes = ReadFile(it->path().string());
    }
    state[fs::relative(it->path(), root).string()] = std::move(entry);
  }
  return state;
}

std::string TreeDifferences(const std::map<std::string, TreeEntry>& before,
                            const std::map<std::string, TreeEntry>& after) {
  std::string differences;
  for (const auto& [name, entry] : after) {
    const auto old = before.find(name);
    if (old == before.end()) {
      differences += name + ": new\n";
      continue;
    }
    if (old->second.mode != entry.mode) {
      differences += name + ": mode\n";
    }
    if (old->second.bytes != entry.bytes) {
      differences += name + ": bytes\n";
    }
    if (old->second.mtime.tv_sec != entry.mtime.tv_sec ||
        old->second.mtime.tv_nsec != entry.mtime.tv_nsec) {
      differences += name + ": mtime\n";
    }
  }
  for (const auto& [name, entry] : before) {
    if (after.find(name) == after.end()) {
      differences += name + ": gone\n";
    }
  }
  return differences;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string GunzippedFile(const std::string& path) {
  const platformtest::Finished gzip =
      platformtest::RunProgram("/bin/gzip", {"-dc", path}, "/", std::nullopt);
  return gzip.status == 0 ? gzip.output : std::string();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string DosPathOnRoot(std::string_view hostPath) {
  std::string dos = "C:";
  for (char c : hostPath) {
    dos += c == '/' ? '\\' : c;
  }
  return dos;
}

}  // namespace installtest
