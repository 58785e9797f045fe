#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/dos_error_codes.h"

namespace platform::posix {
namespace {

// The read-only attribute is the owner's missing write permission; it is
// checked here because a privileged user would be let through by the host.
bool IsReadOnly(const struct stat& status) {
  return (status.st_mode & S_IWUSR) == 0;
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
  if (stat(file.value.hostPath.c_str(), &status) != 0) {
    return {0, DosErrorFromErrno(errno)};
  }
  if (!S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode) && !S_ISBLK(status.st_mode)) {
    return {0, kAccessDenied};
  }
  bool writable = access == Access::kWrite;
  if (writable && IsReadOnly(status)) {
    return {0, kAccessDenied};
  }
  int descriptor =
      open(file.value.hostPath.c_str(), (writable ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    return {0, DosErrorFromErrno(errno)};
  }
  return Adopt(descriptor, !writable, writable);
}

DosResult<Handle> PosixFiles::Create(std::string_view path) {
  DosResult<HostFile> file = paths_.MapFile(path);
  if (!file.ok()) {
    return {0, file.error};
  }
  struct stat status;
  if (file.value.exists && stat(file.value.hostPath.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode) || IsReadOnly(status)) {
      return {0, kAccessDenied};
    }
  }
  int descriptor =
      open(file.value.hostPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (descriptor < 0) {
    return {0, DosErrorFromErrno(errno)};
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
  struct stat status;
  if (lstat(file.value.hostPath.c_str(), &status) != 0) {
    return DosErrorFromErrno(errno);
  }
  // Only files go: a folder, a device node or a pipe is refused, as DOS
  // refuses to delete a directory or a device.
  bool isFile = S_ISREG(status.st_mode) || S_ISLNK(status.st_mode);
  if (!isFile || (S_ISREG(status.st_mode) && IsReadOnly(status))) {
    return kAccessDenied;
  }
  if (unlink(file.value.hostPath.c_str()) != 0) {
    return DosErrorFromErrno(errno);
  }
  return kNoError;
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
