// The fills of the untouched-buffer check, kept out of line so that each
// read that uses the check adds only its call.

#include "platform/dos/disk_read_check.h"

namespace platform::dos {

// String instructions: a byte loop over every sector read cost a slow PC
// more than the read.
void FillBuffer(char* buffer, std::size_t count, std::uint8_t value) {
  asm volatile("rep stosb" : "+D"(buffer), "+c"(count) : "a"(value) : "memory");
}

bool BufferIsAll(const char* buffer, std::size_t count, std::uint8_t value) {
  if (count == 0) {
    return true;
  }
  // repe scasb stops at the first byte that differs, with the zero flag clear.
  bool same = false;
  asm volatile("repe scasb" : "+D"(buffer), "+c"(count), "=@ccz"(same) : "a"(value) : "memory");
  return same;
}

}  // namespace platform::dos
