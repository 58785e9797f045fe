#include "platform/posix/mapped_compare.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <csetjmp>
#include <csignal>
#include <cstddef>
#include <cstring>

namespace platform::posix {
namespace {

constexpr std::size_t kLeastMapped = 65536;

// Where a fault on a mapped page (the file cut shorter meanwhile) returns to.
sigjmp_buf faultReturn;

void OnMappedFault(int) {
  siglongjmp(faultReturn, 1);
}

// A mapping of a whole file, let go when it ends.
class Mapping {
 public:
  Mapping(int descriptor, std::size_t length)
      : length_(length), bytes_(mmap(nullptr, length, PROT_READ, MAP_SHARED, descriptor, 0)) {
    if (bytes_ != MAP_FAILED) {
      static_cast<void>(madvise(bytes_, length_, MADV_SEQUENTIAL));  // a hint only
    }
  }
  ~Mapping() {
    if (bytes_ != MAP_FAILED) {
      munmap(bytes_, length_);
    }
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  bool ok() const { return bytes_ != MAP_FAILED; }
  const void* bytes() const { return bytes_; }

 private:
  std::size_t length_;
  void* bytes_;
};

// Compares the mappings with a fault on either taken as a difference: the
// page lay past the end of a file that was cut while it was compared.
bool SameBytes(const Mapping& first, const Mapping& second, std::size_t length) {
  struct sigaction fault {};
  fault.sa_handler = OnMappedFault;
  sigemptyset(&fault.sa_mask);
  struct sigaction earlier {};
  sigaction(SIGBUS, &fault, &earlier);
  bool same = false;
  if (sigsetjmp(faultReturn, 1) == 0) {
    same = std::memcmp(first.bytes(), second.bytes(), length) == 0;
  }
  sigaction(SIGBUS, &earlier, nullptr);
  return same;
}

}  // namespace

std::optional<bool> SameMappedFiles(int first, int second) {
  struct stat one {};
  struct stat two {};
  if (fstat(first, &one) != 0 || fstat(second, &two) != 0 || !S_ISREG(one.st_mode) ||
      !S_ISREG(two.st_mode)) {
    return std::nullopt;
  }
  if (one.st_size != two.st_size) {
    return false;
  }
  // A small file costs fewer calls read than mapped.
  const auto length = static_cast<std::size_t>(one.st_size);
  if (length < kLeastMapped) {
    return std::nullopt;
  }
  const Mapping mine(first, length);
  const Mapping theirs(second, length);
  if (!mine.ok() || !theirs.ok()) {
    return std::nullopt;
  }
  return SameBytes(mine, theirs, length);
}

}  // namespace platform::posix
