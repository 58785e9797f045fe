#pragma once

// Runs one of the installed programs and waits for it.

#include <string>
#include <vector>

namespace baitwardsetup {

struct ChildRun {
  std::string program;
  std::vector<std::string> arguments;
  std::string workingDirectory;
  std::string dosPc;  // the DOSPC it is given
};

struct ChildEnd {
  int status = -1;     // the exit status; -1 when it did not start or ended by a signal
  std::string output;  // standard output and standard error together
};

// Runs it with standard input from /dev/null, in a session of its own with
// no controlling terminal (so the checker draws no screen and writes its
// text to the output kept here).
ChildEnd RunChild(const ChildRun& run);

}  // namespace baitwardsetup
