#pragma once

// baitward-setup's command line.

#include <string>
#include <vector>

namespace baitwardsetup {

enum class Request { kSetUp, kHelp, kVersion, kWrongUsage };

struct SetupOptions {
  Request request = Request::kSetUp;
  // The machine's root: the PC folder is <root>/etc/baitward, the home
  // directory <root>/var/lib/baitward, and drive C: is <root>.
  std::string root = "/";
  // Given sources: a block device or an image, the partition's with an
  // optional @first sector. Empty: found from the mounts.
  std::string disk;
  std::string partition;
  // Write PC.INI and FILELIST.INI anew even where they exist.
  bool force = false;
  // What was wrong with the command line, for kWrongUsage.
  std::string problem;
};

// The options after the program's name. --help and --version are taken only
// as the whole list; "--name VALUE" and "--name=VALUE" both work.
SetupOptions ParseSetupOptions(const std::vector<std::string>& arguments);

}  // namespace baitwardsetup
