#pragma once

// Which file the call that failed last concerned, as a full DOS path, so that
// the error report can name the file its failure came from.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/dos_paths.h"
#include "platform/posix/posix_files.h"

namespace platform::posix {

// The kinds of call that are given a file.
enum class FileCall {
  kOpen,
  kCreate,
  kDelete,
  kFind,
  kChangeDirectory,
  kExecute,
  kHandle,
  kAttributes,
  kRename,
};

// The file a failed call was given and how it failed; error is kNoError for
// a write that fell short (a full disk).
struct FailedFile {
  std::string dosPath;
  DosError error = kNoError;
  FileCall call = FileCall::kOpen;
};

// path with its drive and the current directory put before it and "." and
// ".." applied, "C:\GUARD\FILELIST.INI"; the path as given when its drive is
// one the PC lacks.
std::string FullDosPath(const DosPaths& paths, std::string_view path);

// The report concerns the call whose failure ended the run, which is the
// last call made before it: the core reports a failure at once, closing at
// most the file that failed first. A failure the core took in its stride (a
// search that found nothing, an open before a create) is followed by other
// calls, and each of them forgets it.
class FailureMemory {
 public:
  // A call given the file dosPath failed.
  void Failed(std::string dosPath, DosError error, FileCall call);
  // A call on an open handle failed: it concerns the file the handle is open on.
  void FailedOn(Handle handle, DosError error);
  // A call went through: nothing that failed before it is the cause of what
  // comes next.
  void Forget();
  // A handle was opened on the file dosPath.
  void Opened(Handle handle, std::string dosPath);
  // A handle was closed: the close that comes between a failed call on the
  // handle and the report keeps that failure; any other close forgets it.
  void Closed(Handle handle, DosError error);
  // The last failed call, unless it was forgotten.
  const std::optional<FailedFile>& Last() const { return failed_; }

 private:
  std::string* FileOf(Handle handle);

  std::array<std::string, kFileHandleCount> handleFiles_{};
  std::optional<FailedFile> failed_;
  std::optional<Handle> failedHandle_;
};

}  // namespace platform::posix
