#pragma once

// Two open host files compared in place, mapped into memory rather than
// copied out a block at a time: a command processor of megabytes is read
// at the cost of one comparison.

#include <optional>

namespace platform::posix {

// Whether two descriptors' files have the same length and bytes; none when
// either cannot be mapped (not an ordinary file) or both are too small to
// gain by it, so that the caller reads them instead. A file cut shorter
// while it is compared differs.
std::optional<bool> SameMappedFiles(int first, int second);

}  // namespace platform::posix
