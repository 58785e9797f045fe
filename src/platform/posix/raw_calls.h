#pragma once

// System calls made with the processor's own instruction, not through the C
// library: a library preloaded into the process can replace the library's
// read, open and stat, and its syscall(), but not these. Each returns the
// kernel's answer: the result, or minus the error number.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

namespace platform::posix::raw {

long OpenAt(int directory, const char* name, int flags);
// openat2 with RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS: -ENOSYS where the
// kernel lacks it.
long OpenBeneathNoLinks(int directory, const char* name, int flags);
long Read(int descriptor, char* buffer, std::size_t count);
long FileStatus(int descriptor, struct stat& status);
long ListDirectory(int descriptor, char* buffer, std::size_t count);  // getdents64
long Close(int descriptor);

}  // namespace platform::posix::raw
