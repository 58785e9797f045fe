#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/beneath.h"
#include "platform/posix/dos_error_codes.h"

namespace platform::posix {
namespace {

// The read-only attribute is the owner's missing write permission; it is
// checked here because a privileged user would be let through by the host.
bool IsReadOnly(const struct stat& status) {
  return (status.st_mode & S_IWUSR) == 0;
}

// What an existing name may be opened as: a file or a device, never a FIFO,
// a socket or a directory.
bool IsOpenable(const struct stat& status) {
  return S_ISREG(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode);
}

// What a host file is, found beneath its drive's folder and every link
// followed; the DOS error when it cannot be found there.
DosError StatusBeneath(const DosPaths& paths, const HostFile& file, struct stat& status) {
  const int descriptor = paths.DriveFolder(file.drive).Open(file.relativePath, O_PATH);
  if (descriptor < 0) {
    return DosErrorOfBeneath(errno);
  }
  const int result = fstat(descriptor, &status);
  const int errorNumber = errno;
  close(descriptor);
  return result == 0 ? kNoError : DosErrorFromErrno(errorNumber);
}

}  // namespace

PosixFiles::OpenFile* PosixFiles::Find(Handle handle) {
  if (handle < kFirstFileHandle || handle >= kFirstFileHandle + kFileHandleCount) {
    return nullptr;
  }
  OpenFile& file = files_[handle - kFirstFileHandle];
  return file.descriptor < 0 ? nullptr : &file;
}

DosResult<Handle> PosixFiles::Adopt(int descriptor, bool readable, bool writable) {
  for (int i = 0; i < kFileHandleCount; ++i) {
    if (files_[i].descriptor < 0) {
      files_[i] = {descriptor, readable, writable};
      return {static_cast<Handle>(kFirstFileHandle + i), kNoError};
    }
  }
  close(descriptor);
  return {0, kTooManyOpenFiles};
}

DosResult<Handle> PosixFiles::Open(std::string_view path, Access access) {
  DosResult<HostFile> file = paths_.MapFile(path);
  if (!file.ok()) {
    return {0, file.error};
  }
  if (!file.value.exists) {
    return {0, kFileNotFound};
  }
  struct stat status;
  if (DosError error = StatusBeneath(paths_, file.value, status); error != kNoError) {
    return {0, error};
  }
  if (!IsOpenable(status)) {
    return {0, kAccessDenied};
  }
  bool writable = access == Access::kWrite;
  if (writable && IsReadOnly(status)) {
    return {0, kAccessDenied};
  }
  // Opened without waiting and looked at again: a FIFO swapped in after the
  // look above would otherwise hold the open up for good.
  int descriptor =
      paths_.DriveFolder(file.value.drive)
          .Open(file.value.relativePath, (writable ? O_WRONLY : O_RDONLY) | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) {
    return {0, DosErrorOfBeneath(errno)};
  }
  if (fstat(descriptor, &status) != 0 || !IsOpenable(status) ||
      fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(descriptor);
    return {0, kAccessDenied};
  }
  return Adopt(descriptor, !writable, writable);
}

DosResult<Handle> PosixFiles::Create(std::string_view path) {
  DosResult<HostFile> file = paths_.MapFile(path);
  if (!file.ok()) {
    return {0, file.error};
  }
  // A name that is missing, or a link to nothing, is created; the creation
  // itself stays beneath the drive's folder, so a link to nothing outside it
  // is refused.
  struct stat status;
  if (file.value.exists) {
    DosError error = StatusBeneath(paths_, file.value, status);
    if (error == kNoError && (!S_ISREG(status.st_mode) || IsReadOnly(status))) {
      return {0, kAccessDenied};
    }
    if (error != kNoError && error != kFileNotFound) {
      return {0, error};
    }
  }
  // Owner only: the fingerprints and sector copies are as private as the disks.
  int descriptor = paths_.DriveFolder(file.value.drive)
                       .Open(file.value.relativePath, O_RDWR | O_CREAT | O_TRUNC | O_NOCTTY, 0600);
  if (descriptor < 0) {
    return {0, DosErrorOfBeneath(errno)};
  }
  return Adopt(descriptor, true, true);
}

DosResult<std::uint16_t> PosixFiles::Read(Handle handle, char* buffer, std::uint16_t count) {
  OpenFile* file = Find(handle);
  if (file == nullptr) {
    return {0, kInvalidHandle};
  }
  if (!file->readable) {
    return {0, kAccessDenied};
  }
  std::uint16_t done = 0;
  while (done < count) {
    ssize_t got = read(file->descriptor, buffer + done, count - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return {done, DosErrorFromErrno(errno)};
    }
    if (got == 0) {
      break;
    }
    done = static_cast<std::uint16_t>(done + got);
  }
  return {done, kNoError};
}

DosResult<std::uint16_t> PosixFiles::Write(Handle handle, const char* bytes, std::uint16_t count) {
  OpenFile* file = Find(handle);
  if (file == nullptr) {
    return {0, kInvalidHandle};
  }
  if (!file->writable) {
    return {0, kAccessDenied};
  }
  if (count == 0) {
    off_t position = lseek(file->descriptor, 0, SEEK_CUR);
    if (position < 0 || ftruncate(file->descriptor, position) != 0) {
      return {0, DosErrorFromErrno(errno)};
    }
    return {0, kNoError};
  }
  std::uint16_t done = 0;
  while (done < count) {
    ssize_t put = write(file->descriptor, bytes + done, count - done);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
      break;
    }
    if (put < 0) {
      return {done, DosErrorFromErrno(errno)};
    }
    if (put == 0) {
      break;
    }
    done = static_cast<std::uint16_t>(done + put);
  }
  return {done, kNoError};
}

DosResult<std::uint32_t> PosixFiles::Seek(Handle handle, std::int32_t offset, SeekOrigin origin) {
  OpenFile* file = Find(handle);
  if (file == nullptr) {
    return {0, kInvalidHandle};
  }
  int whence = SEEK_SET;
  switch (origin) {
    case SeekOrigin::kStart:
      whence = SEEK_SET;
      break;
    case SeekOrigin::kCurrent:
      whence = SEEK_CUR;
      break;
    case SeekOrigin::kEnd:
      whence = SEEK_END;
      break;
    default:
      return {0, kInvalidFunction};
  }
  off_t position = lseek(file->descriptor, offset, whence);
  if (position < 0) {
    return {0, errno == EINVAL ? kSeekError : DosErrorFromErrno(errno)};
  }
  if (position > 0xFFFFFFFF) {
    return {0, kSeekError};
  }
  return {static_cast<std::uint32_t>(position), kNoError};
}

DosError PosixFiles::Close(Handle handle) {
  OpenFile* file = Find(handle);
  if (file == nullptr) {
    return kInvalidHandle;
  }
  int result = close(file->descriptor);
  int errorNumber = errno;
  *file = OpenFile{};
  return result == 0 || errorNumber == EINTR ? kNoError : DosErrorFromErrno(errorNumber);
}

DosError PosixFiles::Delete(std::string_view path) {
  DosResult<HostFile> file = paths_.MapFile(path);
  if (!file.ok()) {
    return file.error;
  }
  if (!file.value.exists) {
    return kFileNotFound;
  }
  // The entry goes from a directory held beneath the drive's folder; a link
  // is removed itself and its target is left alone.
  const std::string& relative = file.value.relativePath;
  if (relative.empty()) {
    return kAccessDenied;
  }
  const std::size_t slash = relative.rfind('/');
  const std::string parent = slash == std::string::npos ? "" : relative.substr(0, slash);
  const char* name = relative.c_str() + (slash == std::string::npos ? 0 : slash + 1);
  const int directory = paths_.DriveFolder(file.value.drive).Open(parent, O_PATH | O_DIRECTORY);
  if (directory < 0) {
    return DosErrorOfBeneath(errno);
  }
  DosError error = kNoError;
  struct stat status;
  if (fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    error = DosErrorFromErrno(errno);
  } else if (!(S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) ||
             (S_ISREG(status.st_mode) && IsReadOnly(status))) {
    // Only files go: a folder, a device node or a pipe is refused, as DOS
    // refuses to delete a directory or a device.
    error = kAccessDenied;
  } else if (unlinkat(directory, name, 0) != 0) {
    error = DosErrorFromErrno(errno);
  }
  close(directory);
  return error;
}

void PosixFiles::CloseAll() {
  for (OpenFile& file : files_) {
    if (file.descriptor >= 0) {
      close(file.descriptor);
      file = OpenFile{};
    }
  }
}

}  // namespace platform::posix
