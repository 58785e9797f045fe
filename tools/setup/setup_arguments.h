#pragma once

// The command line of BWSETUP: "homeDir [/Y]", "/A linesFile batchFile", or
// "/?" for the usage.

#include <string>
#include <string_view>

namespace setup {

enum class Request { kWrite, kAppend, kUsage, kWrongUsage };

struct SetupArguments {
  Request request = Request::kWrongUsage;
  // The home directory as given, less a trailing backslash.
  std::string homeDir;
  // /Y: an existing FILELIST.INI is written over.
  bool overwrite = false;
  // /A: the file whose lines are appended, and the batch file they go to.
  std::string linesFile;
  std::string batchFile;
};

// Reads a command tail: one full home directory ("C:\GUARD", not a root or a
// relative path) and /Y in any case, in either order; or /A and two file
// names, which DOS checks when they are opened.
SetupArguments ParseSetupArguments(std::string_view tail);

}  // namespace setup
