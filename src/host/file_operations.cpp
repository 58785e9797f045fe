#include "host/file_operations.h"

#include <algorithm>
#include <array>

#include "host/error_report.h"
#include "host/file_handles.h"
#include "host/path_names.h"

namespace host {
namespace {

using platform::DosError;
using platform::DosResult;
using platform::Handle;

constexpr std::size_t kScriptBufferSize = 512;
constexpr std::uint16_t kLargestRequest = 0xFFFF;

}  // namespace

void CheckPath(platform::Services& pc, std::string_view path, Wildcards wildcards) {
  const std::string_view message = PathMessage(pc, path, wildcards);
  if (!message.empty()) {
    Fail(pc, message);
  }
}

[[noreturn]] void FailClosing(platform::Services& pc, Handle handle, DosError error) {
  const std::string_view message = MessageForDosError(pc, error);
  static_cast<void>(pc.Close(handle));  // the report is the first failure's, not the close's
  Fail(pc, message);
}

[[noreturn]] void FailClosing(platform::Services& pc, Handle handle, std::string_view message) {
  static_cast<void>(pc.Close(handle));  // the report is the first failure's, not the close's
  Fail(pc, message);
}

void CloseOrFail(platform::Services& pc, Handle handle) {
  const DosError error = pc.Close(handle);
  if (error != platform::kNoError) {
    Fail(pc, MessageForDosError(pc, error));
  }
}

Handle OpenCreatingMissing(platform::Services& pc, std::string_view path, platform::Access access) {
  CheckPath(pc, path, Wildcards::kRefused);
  DosResult<Handle> opened = pc.Open(path, access);
  if (opened.error == platform::kFileNotFound) {
    const DosResult<Handle> created = pc.Create(path);
    if (!created.ok()) {
      Fail(pc, MessageForDosError(pc, created.error));
    }
    CloseOrFail(pc, created.value);
    opened = pc.Open(path, access);
  }
  if (!opened.ok()) {
    Fail(pc, MessageForDosError(pc, opened.error));
  }
  return opened.value;
}

namespace {

// One read request of count bytes at the file position; fewer is no error.
std::string ReadFront(platform::Services& pc, Handle handle, std::int16_t count) {
  std::string bytes(static_cast<std::size_t>(count), '\0');
  const DosResult<std::uint16_t> got =
      pc.Read(handle, bytes.data(), static_cast<std::uint16_t>(count));
  if (!got.ok()) {
    FailClosing(pc, handle, got.error);
  }
  bytes.resize(std::min<std::size_t>(got.value, bytes.size()));
  return bytes;
}

// Writes bytes at the file position; writing fewer than asked means the
// disk is full.
void WriteOrFail(platform::Services& pc, Handle handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto count =
        static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size(), kLargestRequest));
    const DosResult<std::uint16_t> written = pc.Write(handle, bytes.data(), count);
    if (!written.ok()) {
      FailClosing(pc, handle, written.error);
    }
    if (written.value < count) {
      FailClosing(pc, handle, kDiskFull);
    }
    bytes.remove_prefix(count);
  }
}

// The pattern a path searches: a path ending in a separator searches all
// of that directory.
std::string SearchPattern(std::string_view path) {
  std::string pattern(path);
  if (!pattern.empty() && (pattern.back() == '\\' || pattern.back() == '/')) {
    pattern += "*.*";
  }
  return pattern;
}

// The directory part of a pattern, to be put before the names found.
std::string_view DirectoryOf(std::string_view pattern) {
  const std::size_t separator = pattern.find_last_of("\\/");
  if (separator != std::string_view::npos) {
    return pattern.substr(0, separator + 1);
  }
  return PathDrive(pattern) ? pattern.substr(0, 2) : std::string_view{};
}

bool IsNoMatch(DosError error) {
  return error == platform::kFileNotFound || error == platform::kNoMoreFiles;
}

}  // namespace

std::string ReadHead(platform::Services& pc, std::string_view path, std::int16_t count) {
  if (count < 0) {
    Fail(pc, kIllegalFunctionCall);
  }
  const Handle handle = OpenCreatingMissing(pc, path, platform::Access::kRead);
  std::string bytes;
  if (count > 0) {
    bytes = ReadFront(pc, handle, count);
  }
  CloseOrFail(pc, handle);
  return bytes;
}

std::string ReadAll(platform::Services& pc, std::string_view path) {
  const Handle handle = OpenCreatingMissing(pc, path, platform::Access::kRead);
  const DosResult<std::uint32_t> end = pc.Seek(handle, 0, platform::SeekOrigin::kEnd);
  if (!end.ok()) {
    FailClosing(pc, handle, end.error);
  }
  // The length goes through a 16-bit signed count: a negative one is refused,
  // a longer file reads as its length less a multiple of 65,536.
  const auto count = static_cast<std::int16_t>(static_cast<std::uint16_t>(end.value & 0xFFFF));
  if (count < 0) {
    FailClosing(pc, handle, kIllegalFunctionCall);
  }
  std::string bytes;
  if (count > 0) {
    const DosResult<std::uint32_t> start = pc.Seek(handle, 0, platform::SeekOrigin::kStart);
    if (!start.ok()) {
      FailClosing(pc, handle, start.error);
    }
    bytes = ReadFront(pc, handle, count);
  }
  CloseOrFail(pc, handle);
  return bytes;
}

std::uint32_t FileLength(platform::Services& pc, std::string_view path) {
  const Handle handle = OpenCreatingMissing(pc, path, platform::Access::kRead);
  const DosResult<std::uint32_t> end = pc.Seek(handle, 0, platform::SeekOrigin::kEnd);
  if (!end.ok()) {
    FailClosing(pc, handle, end.error);
  }
  CloseOrFail(pc, handle);
  return end.value;
}

void WriteAt(platform::Services& pc, std::string_view path, std::int32_t position,
             std::string_view bytes) {
  const Handle handle = OpenCreatingMissing(pc, path, platform::Access::kWrite);
  if (position <= 0) {
    FailClosing(pc, handle, kBadRecordNumber);
  }
  if (!bytes.empty()) {
    const DosResult<std::uint32_t> moved =
        pc.Seek(handle, position - 1, platform::SeekOrigin::kStart);
    if (!moved.ok()) {
      FailClosing(pc, handle, moved.error);
    }
    WriteOrFail(pc, handle, bytes);
  }
  CloseOrFail(pc, handle);
}

void WriteScript(platform::Services& pc, std::string_view path,
                 std::span<const std::string> lines) {
  CheckPath(pc, path, Wildcards::kRefused);
  const DosResult<Handle> created = pc.Create(path);
  if (!created.ok()) {
    Fail(pc, MessageForDosError(pc, created.error));
  }
  std::string buffer;
  buffer.reserve(kScriptBufferSize);
  auto put = [&](std::string_view text) {
    for (const char c : text) {
      buffer += c;
      if (buffer.size() == kScriptBufferSize) {
        WriteOrFail(pc, created.value, buffer);
        buffer.clear();
      }
    }
  };
  for (const std::string& line : lines) {
    for (const std::string_view text : std::array<std::string_view, 2>{line, "\r\n"}) {
      put(text);
    }
  }
  WriteOrFail(pc, created.value, buffer);
  CloseOrFail(pc, created.value);
}

bool FileExists(platform::Services& pc, std::string_view path) {
  CheckPath(pc, path, Wildcards::kAllowed);
  const DosResult<platform::FoundFile> found = pc.FindFirst(SearchPattern(path), 0);
  if (found.ok()) {
    return true;
  }
  if (IsNoMatch(found.error) || found.error == platform::kPathNotFound) {
    return false;
  }
  Fail(pc, MessageForDosError(pc, found.error));
}

void DeleteFile(platform::Services& pc, std::string_view path) {
  CheckPath(pc, path, Wildcards::kAllowed);
  const std::string pattern = SearchPattern(path);
  const std::string directory(DirectoryOf(pattern));
  DosResult<platform::FoundFile> found = pc.FindFirst(pattern, 0);
  if (IsNoMatch(found.error)) {
    Fail(pc, kFileNotFound);
  }
  while (found.ok()) {
    const DosError error = pc.Delete(directory + found.value.name);
    if (error != platform::kNoError) {
      Fail(pc, MessageForDosError(pc, error));
    }
    found = pc.FindNext();
  }
  if (found.error != platform::kNoMoreFiles) {
    Fail(pc, MessageForDosError(pc, found.error));
  }
}

void RenameFile(platform::Services& pc, std::string_view from, std::string_view to) {
  CheckPath(pc, from, Wildcards::kRefused);
  CheckPath(pc, to, Wildcards::kRefused);
  const DosError error = pc.Rename(from, to);
  if (error != platform::kNoError) {
    Fail(pc, MessageForDosError(pc, error));
  }
}

void ChangeDirectory(platform::Services& pc, std::string_view path) {
  // DOS refuses a name it cannot hold as a missing path, and so does this.
  if (!PathMessage(pc, path, Wildcards::kRefused).empty()) {
    Fail(pc, kPathNotFound);
  }
  const DosError error = pc.SetCurrentDirectory(path);
  if (error == platform::kAccessDenied) {
    Fail(pc, kPathFileAccessError);
  }
  if (error != platform::kNoError) {
    Fail(pc, kPathNotFound);
  }
}

}  // namespace host
