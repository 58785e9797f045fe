#pragma once

// The handle steps the file operations share; each ends the run through the
// error report when DOS refuses it. For the operations' own files only.

#include <string_view>

#include "host/path_names.h"
#include "platform/platform.h"

namespace host {

// Ends the run when DOS could not take the path's name.
void CheckPath(platform::Services& pc, std::string_view path, Wildcards wildcards);

// Ends the run with the report of error, or of message, after closing handle;
// the message is taken before the close, which would replace DOS's extended
// error.
[[noreturn]] void FailClosing(platform::Services& pc, platform::Handle handle,
                              platform::DosError error);
[[noreturn]] void FailClosing(platform::Services& pc, platform::Handle handle,
                              std::string_view message);

void CloseOrFail(platform::Services& pc, platform::Handle handle);

// Opens an existing file, or creates a missing one empty first, so that a
// missing name reads as the empty image and stays behind as an empty file.
platform::Handle OpenCreatingMissing(platform::Services& pc, std::string_view path,
                                     platform::Access access);

}  // namespace host
