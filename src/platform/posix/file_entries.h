#pragma once

// Calls on a file's directory entry rather than its bytes: its attributes
// and its name. Each is made with the C library's *at call on the entry's
// host name, in its directory opened beneath the drive's folder and without
// following a link there, so that a link swapped in cannot take the call
// out of the PC.

#include <cstdint>
#include <ctime>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/dos_paths.h"

namespace platform::posix {

// The attributes DOS would show for a file or directory (AX=4300h); a link
// shows what it leads to beneath the drive's folder.
DosResult<std::uint8_t> GetEntryAttributes(const DosPaths& paths, std::string_view dosPath);

// Sets a file's attributes (AX=4301h). Read-only is the owner's write
// permission; hidden and system are what the name and the kind of entry
// make them, so a change of those is refused with kAccessDenied, and the
// archive bit is not kept. A link is followed beneath the drive's folder.
DosError SetEntryAttributes(const DosPaths& paths, std::string_view dosPath,
                            std::uint8_t attributes);

// Renames a file (AH=56h) to a name that does not exist yet on the same
// drive; a link is renamed itself.
DosError RenameEntry(const DosPaths& paths, std::string_view from, std::string_view to);

}  // namespace platform::posix
