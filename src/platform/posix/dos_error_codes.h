#pragma once

// Host errors as the DOS error codes that DOS gives for the same refusal.

#include "platform/platform.h"

namespace platform::posix {

// The DOS error code for an errno value of a failed file call.
DosError DosErrorFromErrno(int errorNumber);

// Whether a host call failed for want of a file descriptor.
bool OutOfHandles(int errorNumber);

// The DOS error of a name that could not be found or opened on the way: a
// link out of the drive is kAccessDenied, no descriptor left is
// kTooManyOpenFiles, anything else is missing.
DosError DosErrorOfLookup(int errorNumber, DosError missing);

}  // namespace platform::posix
