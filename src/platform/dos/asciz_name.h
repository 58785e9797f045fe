#pragma once

// A DOS path as the services want it: ended by a zero byte, in memory of the
// program's segment.

#include <cstddef>
#include <string_view>

namespace platform::dos {

class AscizName {
 public:
  // DOS paths are at most 128 bytes with the terminator; a longer one is
  // refused as DOS would refuse the path.
  static constexpr std::size_t kCapacity = 128;

  // Kept out of line: every file call makes one.
  [[gnu::noinline]] explicit AscizName(std::string_view path) : fits_(path.size() < kCapacity) {
    const std::size_t length = fits_ ? path.size() : 0;
    for (std::size_t i = 0; i < length; ++i) {
      text_[i] = path[i];
    }
    text_[length] = '\0';
  }

  bool Fits() const { return fits_; }
  const char* Text() const { return text_; }

 private:
  char text_[kCapacity];
  bool fits_;
};

}  // namespace platform::dos
