// The fills of the untouched-buffer check, kept out of line so that each
// read that uses the check adds only its call.

#include "platform/dos/disk_read_check.h"

namespace platform::dos {

void FillBuffer(char* buffer, std::size_t count, std::uint8_t value) {
  for (std::size_t i = 0; i < count; ++i) {
    buffer[i] = static_cast<char>(value);
  }
}

bool BufferIsAll(const char* buffer, std::size_t count, std::uint8_t value) {
  for (std::size_t i = 0; i < count; ++i) {
    if (static_cast<std::uint8_t>(buffer[i]) != value) {
      return false;
    }
  }
  return true;
}

}  // namespace platform::dos
