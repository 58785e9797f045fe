#include "platform/posix/disk_sectors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/dos_error_codes.h"

namespace platform::posix {

inline constexpr std::uint64_t kSectorBytes = 512;

DosError ReadSectors(const std::optional<SectorSource>& source, std::uint32_t first,
                     std::uint16_t count, char* buffer) {
  if (!source) {
    return kDriveNotReady;
  }
  int descriptor = open(source->hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    return kDriveNotReady;
  }
  std::uint64_t wanted = count * kSectorBytes;
  std::uint64_t offset = (static_cast<std::uint64_t>(source->firstSector) + first) * kSectorBytes;
  std::uint64_t done = 0;
  DosError error = kNoError;
  while (done < wanted) {
    ssize_t got =
        pread(descriptor, buffer + done, wanted - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      error = errno == EINVAL ? kSectorNotFound : DosErrorFromErrno(errno);
      break;
    }
    if (got == 0) {
      error = kSectorNotFound;
      break;
    }
    done += static_cast<std::uint64_t>(got);
  }
  close(descriptor);
  return error;
}

}  // namespace platform::posix
