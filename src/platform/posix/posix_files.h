#pragma once

// Open files of a DOS program: handles 5 and up over host file descriptors.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/dos_paths.h"

namespace platform::posix {

// DOS gives a program 20 handles, the first five taken by the standard devices.
inline constexpr Handle kFirstFileHandle = 5;
inline constexpr int kFileHandleCount = 15;

class PosixFiles {
 public:
  explicit PosixFiles(const DosPaths& paths) : paths_(paths) {}
  ~PosixFiles() { CloseAll(); }
  PosixFiles(const PosixFiles&) = delete;
  PosixFiles& operator=(const PosixFiles&) = delete;

  DosResult<Handle> Open(std::string_view path, Access access);
  DosResult<Handle> Create(std::string_view path);
  DosResult<std::uint16_t> Read(Handle handle, char* buffer, std::uint16_t count);
  // A count of 0 sets the file's length to the file position, as DOS does.
  DosResult<std::uint16_t> Write(Handle handle, const char* bytes, std::uint16_t count);
  DosResult<std::uint32_t> Seek(Handle handle, std::int32_t offset, SeekOrigin origin);
  DosError Close(Handle handle);
  // The date and time of the open file's last change (AX=5700h).
  DosResult<FileDateTime> GetDateTime(Handle handle);
  // Compares two readable open files in place; none when they cannot be.
  std::optional<bool> SameContents(Handle first, Handle second);
  DosError Delete(std::string_view path);
  // Closes every open file (the end of the process).
  void CloseAll();

 private:
  struct OpenFile {
    int descriptor = -1;
    bool readable = false;
    bool writable = false;
  };

  DosResult<Handle> Adopt(int descriptor, bool readable, bool writable);
  OpenFile* Find(Handle handle);

  const DosPaths& paths_;
  std::array<OpenFile, kFileHandleCount> files_{};
};

}  // namespace platform::posix
