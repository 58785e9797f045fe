#include "platform/posix/failure_memory.h"

#include <utility>

namespace platform::posix {

std::string FullDosPath(const DosPaths& paths, std::string_view path) {
  DosResult<DosLocation> location = paths.Locate(path);
  if (!location.ok()) {
    return std::string(path);
  }
  std::string full(1, static_cast<char>('A' + location.value.drive));
  full += ":\\";
  for (std::size_t i = 0; i < location.value.names.size(); ++i) {
    if (i > 0) {
      full += '\\';
    }
    full += location.value.names[i];
  }
  return full;
}

void FailureMemory::Failed(std::string dosPath, DosError error, FileCall call) {
  failed_ = FailedFile{std::move(dosPath), error, call};
  failedHandle_.reset();
}

void FailureMemory::FailedOn(Handle handle, DosError error) {
  const std::string* file = FileOf(handle);
  if (file == nullptr || file->empty()) {
    Forget();
    return;
  }
  failed_ = FailedFile{*file, error, FileCall::kHandle};
  failedHandle_ = handle;
}

void FailureMemory::Forget() {
  failed_.reset();
  failedHandle_.reset();
}

void FailureMemory::Opened(Handle handle, std::string dosPath) {
  if (std::string* file = FileOf(handle)) {
    *file = std::move(dosPath);
  }
}

void FailureMemory::Closed(Handle handle, DosError error) {
  if (error != kNoError) {
    FailedOn(handle, error);
  } else if (failedHandle_ != handle) {
    Forget();
  }
  if (std::string* file = FileOf(handle)) {
    file->clear();
  }
}

std::string* FailureMemory::FileOf(Handle handle) {
  if (handle < kFirstFileHandle || handle >= kFirstFileHandle + kFileHandleCount) {
    return nullptr;
  }
  return &handleFiles_[handle - kFirstFileHandle];
}

}  // namespace platform::posix
