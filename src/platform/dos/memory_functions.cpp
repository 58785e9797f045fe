// The memory and string functions the compiler and the standard containers
// call. Built without builtins so that the loops are not turned back into
// calls of the functions themselves.

#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t count) {
  void* to = destination;
  asm volatile("rep movsb" : "+D"(to), "+S"(source), "+c"(count) : : "memory");
  return destination;
}

void* memmove(void* destination, const void* source, std::size_t count) {
  auto* to = static_cast<char*>(destination);
  const auto* from = static_cast<const char*>(source);
  if (to <= from || to >= from + count) {
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
  } else {
    // Overlapping with the destination above: copy from the last byte down.
    to += count - 1;
    from += count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
  }
  return destination;
}

void* memset(void* destination, int value, std::size_t count) {
  // Four bytes a step, then the rest one at a time.
  const std::uint32_t pattern = 0x01010101U * static_cast<unsigned char>(value);
  std::size_t words = count >> 2;
  std::size_t rest = count & 3;
  void* to = destination;
  asm volatile("rep stosl\n\tmovl %%edx, %%ecx\n\trep stosb"
               : "+D"(to), "+c"(words), "+d"(rest)
               : "a"(pattern)
               : "memory");
  return destination;
}

int memcmp(const void* left, const void* right, std::size_t count) {
  // repe cmpsb stops after the first byte that differs, or with the count
  // spent; the string instruction is several times faster than a loop.
  if (count == 0) {
    return 0;
  }
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  asm volatile("repe cmpsb" : "+S"(a), "+D"(b), "+c"(count) : : "memory", "cc");
  return a[-1] == b[-1] ? 0 : (a[-1] < b[-1] ? -1 : 1);
}

const void* memchr(const void* bytes, int value, std::size_t count) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  for (; count != 0; --count, ++at) {
    if (*at == static_cast<unsigned char>(value)) {
      return at;
    }
  }
  return nullptr;
}

std::size_t strlen(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') {
    ++length;
  }
  return length;
}

}  // extern "C"
