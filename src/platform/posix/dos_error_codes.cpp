#include "platform/posix/dos_error_codes.h"

#include <cerrno>

namespace platform::posix {

DosError DosErrorFromErrno(int errorNumber) {
  switch (errorNumber) {
    case 0:
      return kNoError;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
      return kAccessDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EBADF:
      return kInvalidHandle;
    case ENOMEM:
      return kInsufficientMemory;
    case EROFS:
      return kWriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kDriveNotReady;
    case EBUSY:
    case ETXTBSY:
      return kSharingViolation;
    case EIO:
    default:
      return kGeneralFailure;
  }
}

bool OutOfHandles(int errorNumber) {
  return errorNumber == EMFILE || errorNumber == ENFILE;
}

DosError DosErrorOfLookup(int errorNumber, DosError missing) {
  if (errorNumber == EXDEV) {
    return kAccessDenied;
  }
  return OutOfHandles(errorNumber) ? kTooManyOpenFiles : missing;
}

}  // namespace platform::posix
