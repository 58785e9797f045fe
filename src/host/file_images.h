#pragma once

// Whole files a block at a time, for files larger than a byte string (a
// command processor): copied and compared whole while only two blocks are
// held. Unlike the other file operations these keep two files open
// together, one to read and one to read or write.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace host {

inline constexpr std::uint16_t kImageBlockBytes = 16384;

// Copies the whole source over target, which is made anew: an image is the
// whole file, so nothing of an older, longer one may stay behind. A missing
// source is created empty and copies as the empty image.
void CopyWholeFile(platform::Services& pc, std::string_view source, std::string_view target);

// Whether two files have the same length and the same bytes. A missing one
// is created empty and compared as the empty image.
bool SameWholeFiles(platform::Services& pc, std::string_view first, std::string_view second);

// The directory search's five bytes on the file the path names, hidden and
// system files included: its attribute byte, then its time and its date,
// each low byte first, as DOS leaves them in the search record; empty when
// there is no such file.
std::string DirectoryEntry(platform::Services& pc, std::string_view path);

}  // namespace host
