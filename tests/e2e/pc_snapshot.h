#pragma once

// The files of a folder tree and their bytes, to show what a run changed.

#include <map>
#include <string>
#include <vector>

namespace e2e {

// Every entry under a folder by its path relative to it: "file:" and a
// file's bytes, "link:" and a link's target, or "folder".
using Snapshot = std::map<std::string, std::string>;

Snapshot TakeSnapshot(const std::string& folder);

// The paths whose entries differ between two snapshots, or that one lacks.
std::vector<std::string> ChangedPaths(const Snapshot& before, const Snapshot& after);

}  // namespace e2e
