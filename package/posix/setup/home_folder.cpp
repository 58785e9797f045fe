#include "home_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace baitwardsetup {
namespace {

namespace fs = std::filesystem;

constexpr int kBaitCount = 5;

// The DOS names the checker and its command processor look for, and the
// installed programs behind them.
constexpr std::array<std::pair<const char*, const char*>, 5> kLinks{{
    {"BAITWARD.EXE", "bin/baitward"},
    {"GETPART.EXE", "libexec/baitward/getpart"},
    {"GETBAITS.EXE", "libexec/baitward/getbaits"},
    {"DEBUG.EXE", "libexec/baitward/debug"},
    {"COMMAND.COM", "libexec/baitward/command"},
}};

// Four .COM baits and one .EXE, as the package installs them.
std::string BaitName(int bait) {
  return "BAIT" + std::to_string(bait) + (bait == 5 ? ".EXE" : ".COM");
}

std::string Bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool CopyBait(const fs::path& from, const fs::path& to, std::string& problem) {
  const fs::path fresh = to.string() + ".new";
  {
    std::ofstream file(fresh, std::ios::binary | std::ios::trunc);
    const std::string bytes = Bytes(from);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
      problem = "cannot write " + fresh.string();
      return false;
    }
  }
  if (chmod(fresh.c_str(), 0755) != 0 || rename(fresh.c_str(), to.c_str()) != 0) {
    problem = "cannot make " + to.string() + ": " + std::strerror(errno);
    unlink(fresh.c_str());
    return false;
  }
  return true;
}

bool MakeLink(const fs::path& link, const fs::path& target, std::string& problem) {
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(link, error)) && fs::read_symlink(link, error) == target) {
    return true;
  }
  const fs::path fresh = link.string() + ".new";
  unlink(fresh.c_str());
  if (symlink(target.c_str(), fresh.c_str()) != 0 || rename(fresh.c_str(), link.c_str()) != 0) {
    problem =
        "cannot link " + link.string() + " to " + target.string() + ": " + std::strerror(errno);
    unlink(fresh.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string MissingInstalledFile(const fs::path& prefix) {
  std::vector<fs::path> needed{prefix / "bin/bwsetup"};
  for (const auto& [name, target] : kLinks) {
    needed.push_back(prefix / target);
  }
  for (int bait = 1; bait <= kBaitCount; ++bait) {
    needed.push_back(prefix / "share/baitward" / BaitName(bait));
  }
  for (const fs::path& path : needed) {
    if (access(path.c_str(), R_OK) != 0) {
      return path.string();
    }
  }
  return {};
}

std::vector<std::string> PrepareHome(const fs::path& home, const fs::path& prefix,
                                     std::string& problem) {
  std::vector<std::string> changes;
  for (int bait = 1; bait <= kBaitCount; ++bait) {
    const fs::path installed = prefix / "share/baitward" / BaitName(bait);
    const fs::path copy = home / BaitName(bait);
    std::error_code error;
    const bool present = fs::is_regular_file(fs::symlink_status(copy, error));
    if (present && Bytes(copy) == Bytes(installed)) {
      continue;
    }
    if (!CopyBait(installed, copy, problem)) {
      return changes;
    }
    changes.push_back(present ? BaitName(bait) + " differed from the installed one: replaced"
                              : BaitName(bait) + " copied");
  }
  // Relative links: they hold for the machine as seen from any root.
  for (const auto& [name, target] : kLinks) {
    const fs::path relative = (prefix / target).lexically_relative(home);
    if (!MakeLink(home / name, relative, problem)) {
      return changes;
    }
  }
  return changes;
}

void MakeFingerprintsPrivate(const fs::path& home) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(home, error)) {
    const std::string extension = entry.path().extension().string();
    struct stat status;
    if ((extension == ".CHK" || extension == ".SEC") && lstat(entry.path().c_str(), &status) == 0 &&
        S_ISREG(status.st_mode) && (status.st_mode & 07777) != 0600) {
      chmod(entry.path().c_str(), 0600);
    }
  }
}

}  // namespace baitwardsetup
