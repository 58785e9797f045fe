#pragma once

// A platform wrapper that passes every call to another Services and makes
// chosen calls fail the way a real disk or DOS rarely does on demand: a short
// write (disk full), drive not ready, a sharing violation, a write-protected
// disk, no handle left, no memory. It also counts the calls and handles, and
// copies standard output to standard error so that a death test sees the
// error report.

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/forwarding_services.h"

namespace testsupport {

class FaultyServices : public ForwardingServices {
 public:
  enum class Call {
    kOpen,
    kCreate,
    kRead,
    kWrite,
    kSeek,
    kClose,
    kDelete,
    kFindFirst,
    kFindNext,
    kSetCurrentDirectory,
    kExecute,
    kRename,
  };

  explicit FaultyServices(platform::Services& inner) : ForwardingServices(inner) {}

  // The call of kind `call` numbered `after` + 1 from now answers `error`
  // without reaching the inner services; ExtendedError then answers
  // `extended`, or `error` when that is 0.
  void Inject(Call call, platform::DosError error, platform::DosError extended = 0, int after = 0) {
    faults_[call] = Fault{Count(call) + after, error, extended ? extended : error};
  }
  // The next Write (numbered after + 1) writes only half of what it is asked.
  void InjectShortWrite(int after = 0) { shortWriteAt_ = Count(Call::kWrite) + after; }

  // The common faults by name.
  void InjectDriveNotReady(Call call) { Inject(call, platform::kDriveNotReady); }
  void InjectSharingViolation(Call call) {
    Inject(call, platform::kAccessDenied, platform::kSharingViolation);
  }
  void InjectWriteProtected(Call call) { Inject(call, platform::kWriteProtected); }
  void InjectTooManyFiles(Call call) { Inject(call, platform::kTooManyOpenFiles); }
  void InjectOutOfMemory() { Inject(Call::kExecute, platform::kInsufficientMemory); }

  int Count(Call call) const {
    const auto found = counts_.find(call);
    return found == counts_.end() ? 0 : found->second;
  }
  // The byte counts asked of Read and Write, in order.
  const std::vector<std::uint16_t>& ReadRequests() const { return readRequests_; }
  const std::vector<std::uint16_t>& WriteRequests() const { return writeRequests_; }
  // Handles opened or created and not closed yet.
  std::size_t OpenHandles() const { return open_.size(); }
  // What the program wrote to standard output.
  const std::string& StandardOutput() const { return standardOutput_; }
  // The last Execute's program and tail.
  const std::string& ExecutedProgram() const { return executedProgram_; }
  const std::string& ExecutedTail() const { return executedTail_; }

  // Answers for the standard handles, in place of the inner ones.
  std::optional<bool> standardInputIsConsole;
  std::optional<bool> standardOutputIsConsole;

  platform::DosResult<platform::Handle> Open(std::string_view path,
                                             platform::Access access) override {
    if (auto fault = Take<platform::Handle>(Call::kOpen)) {
      return *fault;
    }
    return Opened(Inner().Open(path, access));
  }
  platform::DosResult<platform::Handle> Create(std::string_view path) override {
    if (auto fault = Take<platform::Handle>(Call::kCreate)) {
      return *fault;
    }
    return Opened(Inner().Create(path));
  }
  platform::DosResult<std::uint16_t> Read(platform::Handle handle, char* buffer,
                                          std::uint16_t count) override {
    readRequests_.push_back(count);
    if (auto fault = Take<std::uint16_t>(Call::kRead)) {
      return *fault;
    }
    return Inner().Read(handle, buffer, count);
  }
  platform::DosResult<std::uint16_t> Write(platform::Handle handle, const char* bytes,
                                           std::uint16_t count) override {
    writeRequests_.push_back(count);
    const bool shortWrite = shortWriteAt_ && *shortWriteAt_ == Count(Call::kWrite);
    if (auto fault = Take<std::uint16_t>(Call::kWrite)) {
      return *fault;
    }
    if (shortWrite) {
      shortWriteAt_.reset();
      // A write of no bytes would cut the file on DOS, so none is passed on.
      const auto half = static_cast<std::uint16_t>(count / 2);
      return half == 0 ? platform::DosResult<std::uint16_t>{0, platform::kNoError}
                       : Inner().Write(handle, bytes, half);
    }
    return Inner().Write(handle, bytes, count);
  }
  platform::DosResult<std::uint32_t> Seek(platform::Handle handle, std::int32_t offset,
                                          platform::SeekOrigin origin) override {
    if (auto fault = Take<std::uint32_t>(Call::kSeek)) {
      return *fault;
    }
    return Inner().Seek(handle, offset, origin);
  }
  [[nodiscard]] platform::DosError Close(platform::Handle handle) override {
    open_.erase(handle);
    if (auto fault = Take<int>(Call::kClose)) {
      static_cast<void>(Inner().Close(handle));  // the handle goes all the same, as on DOS
      return fault->error;
    }
    return Inner().Close(handle);
  }
  [[nodiscard]] platform::DosError Delete(std::string_view path) override {
    if (auto fault = Take<int>(Call::kDelete)) {
      return fault->error;
    }
    return Inner().Delete(path);
  }
  platform::DosResult<platform::FoundFile> FindFirst(std::string_view pattern,
                                                     std::uint8_t attributes) override {
    if (auto fault = Take<platform::FoundFile>(Call::kFindFirst)) {
      return *fault;
    }
    return Inner().FindFirst(pattern, attributes);
  }
  platform::DosResult<platform::FoundFile> FindNext() override {
    if (auto fault = Take<platform::FoundFile>(Call::kFindNext)) {
      return *fault;
    }
    return Inner().FindNext();
  }
  [[nodiscard]] platform::DosError Rename(std::string_view from, std::string_view to) override {
    if (auto fault = Take<int>(Call::kRename)) {
      return fault->error;
    }
    return Inner().Rename(from, to);
  }
  [[nodiscard]] platform::DosError SetCurrentDirectory(std::string_view path) override {
    if (auto fault = Take<int>(Call::kSetCurrentDirectory)) {
      return fault->error;
    }
    return Inner().SetCurrentDirectory(path);
  }
  [[nodiscard]] platform::DosError ExtendedError() override {
    return extendedError_ ? *extendedError_ : Inner().ExtendedError();
  }

  platform::DosResult<std::uint8_t> Execute(std::string_view program,
                                            std::string_view tail) override {
    executedProgram_ = program;
    executedTail_ = tail;
    if (auto fault = Take<std::uint8_t>(Call::kExecute)) {
      return *fault;
    }
    return Inner().Execute(program, tail);
  }
  // Tells standard error how many handles were left open, then ends.
  [[noreturn]] void Exit(std::uint8_t status) override {
    std::fprintf(stderr, "\n[open handles: %zu]\n", open_.size());
    std::fflush(stderr);
    ForwardingServices::Exit(status);
  }

  void WriteStandardOutput(std::string_view bytes) override {
    standardOutput_ += bytes;
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
  }
  bool StandardInputIsConsole() override {
    return standardInputIsConsole ? *standardInputIsConsole : Inner().StandardInputIsConsole();
  }
  bool StandardOutputIsConsole() override {
    return standardOutputIsConsole ? *standardOutputIsConsole : Inner().StandardOutputIsConsole();
  }

 private:
  struct Fault {
    int at = 0;
    platform::DosError error = 0;
    platform::DosError extended = 0;
  };

  // Counts the call; when it is the one chosen to fail, answers its error.
  template <typename T>
  std::optional<platform::DosResult<T>> Take(Call call) {
    const int number = counts_[call]++;
    extendedError_.reset();
    const auto found = faults_.find(call);
    if (found == faults_.end() || found->second.at != number) {
      return std::nullopt;
    }
    const Fault fault = found->second;
    faults_.erase(found);
    extendedError_ = fault.extended;
    return platform::DosResult<T>{T{}, fault.error};
  }

  platform::DosResult<platform::Handle> Opened(platform::DosResult<platform::Handle> result) {
    if (result.ok()) {
      open_.insert(result.value);
    }
    return result;
  }

  std::map<Call, Fault> faults_;
  std::map<Call, int> counts_;
  std::optional<int> shortWriteAt_;
  std::optional<platform::DosError> extendedError_;
  std::vector<std::uint16_t> readRequests_;
  std::vector<std::uint16_t> writeRequests_;
  std::set<platform::Handle> open_;
  std::string standardOutput_;
  std::string executedProgram_;
  std::string executedTail_;
};

}  // namespace testsupport
