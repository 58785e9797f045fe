#pragma once

// Standard input and output of this process pointed at host files for a
// while, so that the programs it starts meanwhile inherit them: the
// command processor's "<" and ">".

#include <string>

namespace platform::posix {

class StandardRedirection {
 public:
  StandardRedirection() = default;
  // Restores what was redirected.
  ~StandardRedirection();
  StandardRedirection(const StandardRedirection&) = delete;
  StandardRedirection& operator=(const StandardRedirection&) = delete;

  // The host paths are those PosixServices::HostFileOf gives, every link
  // already followed: a path with a link in it is refused, so that nothing
  // can be swapped in after the name was checked.

  // Standard input from an existing host file; false when it cannot be read.
  bool RedirectInput(const std::string& hostPath);
  // Standard output into a host file, created or cut to length 0, or added
  // to its end with append; false when it cannot be written.
  bool RedirectOutput(const std::string& hostPath, bool append);
  // Puts standard input and output back as they were.
  void Restore();

 private:
  bool Redirect(int stream, int descriptor, int& saved);

  int savedInput_ = -1;
  int savedOutput_ = -1;
};

}  // namespace platform::posix
