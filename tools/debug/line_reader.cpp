#include "debug/line_reader.h"

namespace debug {

std::optional<InputLine> LineReader::ReadLine() {
  if (cut_) {
    return std::nullopt;
  }
  InputLine line;
  bool readAny = false;
  while (true) {
    const std::optional<std::uint8_t> next = pc_.ReadStandardInput();
    if (!next) {
      if (readAny) {
        return line;
      }
      return std::nullopt;
    }
    // An endless line or an endless script stops here, not in a hang: the
    // line in progress is refused and nothing more is read.
    if (bytesRead_ == kMaximumInputLength) {
      cut_ = true;
      line.tooLong = true;
      return line;
    }
    ++bytesRead_;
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
    if (line.text.size() < kMaximumLineLength) {
      line.text += byte;
    } else {
      line.tooLong = true;
    }
  }
}

}  // namespace debug
