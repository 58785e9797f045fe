#pragma once

// The command line of BWSETUP: "homeDir [/Y]", or "/?" for the usage.

#include <string>
#include <string_view>

namespace setup {

enum class Request { kWrite, kUsage, kWrongUsage };

struct SetupArguments {
  Request request = Request::kWrongUsage;
  // The home directory as given, less a trailing backslash.
  std::string homeDir;
  // /Y: an existing FILELIST.INI is written over.
  bool overwrite = false;
};

// Reads a command tail: one full home directory ("C:\GUARD", not a root or a
// relative path) and /Y in any case, in either order.
SetupArguments ParseSetupArguments(std::string_view tail);

}  // namespace setup
