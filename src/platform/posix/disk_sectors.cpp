#include "platform/posix/disk_sectors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/dos_error_codes.h"

namespace platform::posix {

namespace {

constexpr std::uint64_t kSectorBytes = 512;

// "[sectors] C = /pc/hd0.disk@63", as PC.INI gave it but with the host path.
std::string SourceName(std::string_view entry, const SectorSource& source) {
  std::string name = std::string(entry) + " = " + source.hostPath;
  if (source.firstSector != 0) {
    name += "@" + std::to_string(source.firstSector);
  }
  return name;
}

// Why the first sector of a source cannot be read whole; "" when it can. A
// FIFO or a device that does not answer must not hold up the start.
std::string FirstSectorProblem(const SectorSource& source) {
  const int descriptor =
      open(source.hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) {
    return errno == ENOENT ? "missing" : std::string("cannot be opened: ") + std::strerror(errno);
  }
  char sector[kSectorBytes];
  const std::uint64_t offset = static_cast<std::uint64_t>(source.firstSector) * kSectorBytes;
  std::uint64_t done = 0;
  std::string problem;
  while (done < kSectorBytes) {
    const ssize_t got =
        pread(descriptor, sector + done, kSectorBytes - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      problem = std::string("cannot be read: ") + std::strerror(errno);
      break;
    }
    if (got == 0) {
      problem = "holds " + std::to_string(done) + " of the 512 bytes of its first sector";
      break;
    }
    done += static_cast<std::uint64_t>(got);
  }
  close(descriptor);
  return problem;
}

}  // namespace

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

DosError PosixSectorReads::ReadLogicalSectors(std::uint8_t drive, std::uint32_t first,
                                              std::uint16_t count, char* buffer) {
  if (drive >= kDriveCount || !config_.driveFolders[drive]) {
    return kInvalidDrive;
  }
  return ReadSectors(config_.driveSectors[drive], first, count, buffer);
}

DosError PosixSectorReads::ReadDiskSectors(std::uint8_t disk, std::uint32_t first,
                                           std::uint16_t count, char* buffer) {
  // The last entry for a disk wins, as a later line of PC.INI does.
  const SectorSource* source = nullptr;
  for (const auto& [number, diskSource] : config_.disks) {
    if (number == disk) {
      source = &diskSource;
    }
  }
  // A disk PC.INI does not name is one this PC's BIOS does not have.
  if (source == nullptr) {
    return kInvalidDrive;
  }
  return ReadSectors(*source, first, count, buffer);
}

std::string SectorSourceProblem(const PcConfig& config) {
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (const std::optional<SectorSource>& source = config.driveSectors[drive]) {
      if (std::string problem = FirstSectorProblem(*source); !problem.empty()) {
        const std::string entry = std::string("[sectors] ") + static_cast<char>('A' + drive);
        return SourceName(entry, *source) + ": " + problem;
      }
    }
  }
  for (const auto& [disk, source] : config.disks) {
    if (std::string problem = FirstSectorProblem(source); !problem.empty()) {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      const std::string entry = std::string("[disks] ") + kDigits[disk >> 4] + kDigits[disk & 15];
      return SourceName(entry, source) + ": " + problem;
    }
  }
  return {};
}

}  // namespace platform::posix
