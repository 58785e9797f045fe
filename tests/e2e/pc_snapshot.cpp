#include "pc_snapshot.h"

#include <filesystem>

#include "demo_pc.h"

namespace e2e {

namespace fs = std::filesystem;

Snapshot TakeSnapshot(const std::string& folder) {
  Snapshot snapshot;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink()) {
      snapshot[name] = "link:" + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      snapshot[name] = "folder";
    } else {
      snapshot[name] = "file:" + ReadHostFile(entry.path().string());
    }
  }
  return snapshot;
}

std::vector<std::string> ChangedPaths(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> changed;
  for (const auto& [name, entry] : before) {
    const auto found = after.find(name);
    if (found == after.end() || found->second != entry) {
      changed.push_back(name);
    }
  }
  for (const auto& [name, entry] : after) {
    if (!before.contains(name)) {
      changed.push_back(name);
    }
  }
  return changed;
}

}  // namespace e2e
