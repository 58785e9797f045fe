#pragma once

// Host errors as the DOS error codes that DOS gives for the same refusal.

#include "platform/platform.h"

namespace platform::posix {

// The DOS error code for an errno value of a failed file call.
DosError DosErrorFromErrno(int errorNumber);

}  // namespace platform::posix
