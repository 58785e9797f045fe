#pragma once

// The system's only way to files: each operation opens its file, does its
// work and closes it before it returns. Any failure ends the run through the
// error report; a missing file is read as, and left behind as, an empty one.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace host {

// The first count bytes of a file, fewer when it is shorter.
std::string ReadHead(platform::Services& pc, std::string_view path, std::int16_t count);

// The whole file, for files of up to 32,767 bytes (16-bit length rules).
std::string ReadAll(platform::Services& pc, std::string_view path);

// The file's whole 32-bit length, from a seek to its end. A missing file is
// created empty first and has length 0, as the reads leave it.
std::uint32_t FileLength(platform::Services& pc, std::string_view path);

// Writes bytes at position (1 = first byte) without ever shortening the file.
void WriteAt(platform::Services& pc, std::string_view path, std::int32_t position,
             std::string_view bytes);

// Writes the lines, each ended by CR LF, over the file cut to length 0.
void WriteScript(platform::Services& pc, std::string_view path, std::span<const std::string> lines);

// Whether an ordinary file matches the path (wildcards allowed).
bool FileExists(platform::Services& pc, std::string_view path);

// Deletes every ordinary file matching the path (wildcards allowed).
void DeleteFile(platform::Services& pc, std::string_view path);

// Renames a file to a name that does not exist yet on the same drive.
void RenameFile(platform::Services& pc, std::string_view from, std::string_view to);

// Changes the current directory of the path's drive; never the current drive.
void ChangeDirectory(platform::Services& pc, std::string_view path);

}  // namespace host
