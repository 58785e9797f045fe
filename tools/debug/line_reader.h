#pragma once

// Lines of standard input as the debugger reads them, for a script and for a
// user at the console alike.

#include <optional>
#include <string>

#include "platform/platform.h"

namespace debug {

class LineReader {
 public:
  explicit LineReader(platform::Services& pc) : pc_(pc) {}

  // The next line without its end (CR, LF or CR LF), or none at the end of
  // input. A line longer than DOS's input buffer keeps only its first bytes.
  std::optional<std::string> ReadLine();

 private:
  platform::Services& pc_;
  bool skipLineFeed_ = false;
};

}  // namespace debug
