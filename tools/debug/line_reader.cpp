#include "debug/line_reader.h"

#include <cstddef>

namespace debug {
namespace {

// DOS buffered input holds at most this many characters before the line end.
constexpr std::size_t kMaximumLineLength = 254;

}  // namespace

std::optional<std::string> LineReader::ReadLine() {
  std::string line;
  bool readAny = false;
  while (true) {
    const std::optional<std::uint8_t> next = pc_.ReadStandardInput();
    if (!next) {
      if (readAny) {
        return line;
      }
      return std::nullopt;
    }
    const char byte = static_cast<char>(*next);
    // A CR ends the line at once; the LF of a CR LF pair is dropped when it
    // arrives, so a console that sends only CR never has to wait for it.
    if (skipLineFeed_) {
      skipLineFeed_ = false;
      if (byte == '\n') {
        continue;
      }
    }
    readAny = true;
    if (byte == '\r') {
      skipLineFeed_ = true;
      return line;
    }
    if (byte == '\n') {
      return line;
    }
    if (line.size() < kMaximumLineLength) {
      line += byte;
    }
  }
}

}  // namespace debug
