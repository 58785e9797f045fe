#pragma once

// The build tree under test installed into a fresh prefix under /tmp, and
// what the tests of the install read back from it.

#include <sys/stat.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace installtest {

// The installed programs, by their paths below the prefix.
std::vector<std::string> InstalledPrograms();

// Every file the install makes, as "mode path" ("0755 bin/baitward"),
// sorted by path.
std::vector<std::string> ExpectedInstall();

// A fresh folder under /tmp, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Empty when the folder could not be made.
  const std::string& Root() const { return root_; }
  // Root() + "/" + relative.
  std::string Path(std::string_view relative) const;

 private:
  std::string root_;
};

class InstalledTree {
 public:
  // Runs cmake --install of the build tree into <scratch>/prefix.
  InstalledTree();

  // False, with the reason in error(), when the install failed.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  const std::string& Prefix() const { return prefix_; }
  // Prefix() + "/" + relative.
  std::string Path(std::string_view relative) const;
  // A path beside the prefix, for the PCs a test makes.
  std::string Scratch(std::string_view relative) const { return scratch_.Path(relative); }

 private:
  ScratchFolder scratch_;
  std::string prefix_;
  std::string error_;
};

// One name below a folder as the tests compare it.
struct TreeEntry {
  mode_t mode = 0;    // type and permission bits
  std::string bytes;  // a file's bytes, a link's target
  timespec mtime{};
};

// Every name below root, by its path relative to root.
std::map<std::string, TreeEntry> TreeState(const std::string& root);

// The names of TreeState that differ between before and after, with what
// differs ("C/GUARD/X: new", "PC.INI: bytes", ...), one a line.
std::string TreeDifferences(const std::map<std::string, TreeEntry>& before,
                            const std::map<std::string, TreeEntry>& after);

// The bytes of a host file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// The bytes of a gzip file, uncompressed; empty when it cannot be read.
std::string GunzippedFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);

// A host path as a DOS path on a PC whose C: is the host root.
std::string DosPathOnRoot(std::string_view hostPath);

}  // namespace installtest
