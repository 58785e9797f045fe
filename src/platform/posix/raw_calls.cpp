#include "platform/posix/raw_calls.h"

#include <fcntl.h>

namespace platform::posix::raw {
namespace {

#if defined(__x86_64__)
constexpr long kRead = 0;
constexpr long kClose = 3;
constexpr long kFileStatus = 5;
constexpr long kListDirectory = 217;
constexpr long kOpenAt = 257;
#elif defined(__aarch64__)
constexpr long kRead = 63;
constexpr long kClose = 57;
constexpr long kFileStatus = 80;
constexpr long kListDirectory = 61;
constexpr long kOpenAt = 56;
#else
#error "raw system calls are written for x86-64 and AArch64 only"
#endif
constexpr long kOpenAt2 = 437;  // the same number on both

// openat2's request, as the kernel defines it.
struct OpenHow {
  std::uint64_t flags;
  std::uint64_t mode;
  std::uint64_t resolve;
};
constexpr std::uint64_t kResolveNoSymlinks = 0x04;
constexpr std::uint64_t kResolveBeneath = 0x08;

long Call(long number, long first, long second, long third, long fourth) {
#if defined(__x86_64__)
  long result;
  register long r10 asm("r10") = fourth;
  asm volatile("syscall"
               : "=a"(result)
               : "a"(number), "D"(first), "S"(second), "d"(third), "r"(r10)
               : "rcx", "r11", "memory");
  return result;
#else
  register long x8 asm("x8") = number;
  register long x0 asm("x0") = first;
  register long x1 asm("x1") = second;
  register long x2 asm("x2") = third;
  register long x3 asm("x3") = fourth;
  asm volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3) : "memory");
  return x0;
#endif
}

long Address(const void* pointer) {
  return reinterpret_cast<long>(pointer);
}

}  // namespace

long OpenAt(int directory, const char* name, int flags) {
  return Call(kOpenAt, directory, Address(name), flags | O_CLOEXEC, 0);
}

long OpenBeneathNoLinks(int directory, const char* name, int flags) {
  OpenHow how{static_cast<std::uint64_t>(flags | O_CLOEXEC), 0,
              kResolveBeneath | kResolveNoSymlinks};
  return Call(kOpenAt2, directory, Address(name), Address(&how), sizeof how);
}

long Read(int descriptor, char* buffer, std::size_t count) {
  return Call(kRead, descriptor, Address(buffer), static_cast<long>(count), 0);
}

long FileStatus(int descriptor, struct stat& status) {
  return Call(kFileStatus, descriptor, Address(&status), 0, 0);
}

long ListDirectory(int descriptor, char* buffer, std::size_t count) {
  return Call(kListDirectory, descriptor, Address(buffer), static_cast<long>(count), 0);
}

long Close(int descriptor) {
  return Call(kClose, descriptor, 0, 0, 0);
}

}  // namespace platform::posix::raw
