#pragma once

// Lines of standard input as the debugger reads them, for a script and for a
// user at the console alike, in bounded memory and time.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace debug {

// DOS buffered input holds at most this many characters before the line end.
inline constexpr std::size_t kMaximumLineLength = 254;
// The most standard input one run reads; a script going on past it is cut.
inline constexpr std::size_t kMaximumInputLength = 64 * 1024;

struct InputLine {
  // The line without its end, at most kMaximumLineLength bytes.
  std::string text;
  // The line went on past what text holds: longer than kMaximumLineLength,
  // or cut at kMaximumInputLength. The command is refused, not run.
  bool tooLong = false;
};

class LineReader {
 public:
  explicit LineReader(platform::Services& pc) : pc_(pc) {}

  // The next line (ended by CR, LF or CR LF), or none at the end of input.
  // A byte past kMaximumInputLength ends its line as too long, and the
  // input with it.
  std::optional<InputLine> ReadLine();

 private:
  platform::Services& pc_;
  bool skipLineFeed_ = false;
  std::size_t bytesRead_ = 0;
  bool cut_ = false;
};

}  // namespace debug
