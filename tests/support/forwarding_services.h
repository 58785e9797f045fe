#pragma once

// Services that pass every call to another Services, HoldPc and
// ReportFailure included: the base of the test doubles that change a few
// calls of a real PC (FaultyServices, RecordingServices), so that each
// overrides only those and a call the seam gains reaches the PC untouched.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace testsupport {

class ForwardingServices : public platform::Services {
 public:
  explicit ForwardingServices(platform::Services& inner) : inner_(inner) {}

  platform::DosResult<platform::Handle> Open(std::string_view path,
                                             platform::Access access) override {
    return inner_.Open(path, access);
  }
  platform::DosResult<platform::Handle> Create(std::string_view path) override {
    return inner_.Create(path);
  }
  platform::DosResult<std::uint16_t> Read(platform::Handle handle, char* buffer,
                                          std::uint16_t count) override {
    return inner_.Read(handle, buffer, count);
  }
  platform::DosResult<std::uint16_t> Write(platform::Handle handle, const char* bytes,
                                           std::uint16_t count) override {
    return inner_.Write(handle, bytes, count);
  }
  platform::DosResult<std::uint32_t> Seek(platform::Handle handle, std::int32_t offset,
                                          platform::SeekOrigin origin) override {
    return inner_.Seek(handle, offset, origin);
  }
  [[nodiscard]] platform::DosError Close(platform::Handle handle) override {
    return inner_.Close(handle);
  }
  [[nodiscard]] platform::DosError Delete(std::string_view path) override {
    return inner_.Delete(path);
  }
  platform::DosResult<platform::FoundFile> FindFirst(std::string_view pattern,
                                                     std::uint8_t attributes) override {
    return inner_.FindFirst(pattern, attributes);
  }
  platform::DosResult<platform::FoundFile> FindNext() override { return inner_.FindNext(); }
  [[nodiscard]] platform::DosError SetCurrentDirectory(std::string_view path) override {
    return inner_.SetCurrentDirectory(path);
  }
  std::uint8_t CurrentDrive() override { return inner_.CurrentDrive(); }
  bool DriveExists(std::uint8_t drive) override { return inner_.DriveExists(drive); }
  [[nodiscard]] platform::DosError ExtendedError() override { return inner_.ExtendedError(); }
  platform::DosResult<std::uint8_t> GetAttributes(std::string_view path) override {
    return inner_.GetAttributes(path);
  }
  [[nodiscard]] platform::DosError SetAttributes(std::string_view path,
                                                 std::uint8_t attributes) override {
    return inner_.SetAttributes(path, attributes);
  }
  platform::DosResult<platform::FileDateTime> GetDateTime(platform::Handle handle) override {
    return inner_.GetDateTime(handle);
  }
  platform::DosResult<platform::FoundFile> FcbFindFirst(std::string_view name) override {
    return inner_.FcbFindFirst(name);
  }
  platform::DosResult<platform::FoundFile> FcbFindNext() override { return inner_.FcbFindNext(); }
  platform::DosResult<platform::Handle> ExtendedOpen(std::string_view path,
                                                     platform::Access access) override {
    return inner_.ExtendedOpen(path, access);
  }
  [[nodiscard]] platform::DosError Rename(std::string_view from, std::string_view to) override {
    return inner_.Rename(from, to);
  }

  platform::DosResult<std::uint8_t> Execute(std::string_view program,
                                            std::string_view tail) override {
    return inner_.Execute(program, tail);
  }
  std::optional<std::string> Environment(std::string_view name) override {
    return inner_.Environment(name);
  }
  std::string CommandTail() override { return inner_.CommandTail(); }
  [[noreturn]] void Exit(std::uint8_t status) override {
    inner_.Exit(status);
    std::abort();  // only an inner Exit that returned, against its word, comes here
  }
  [[nodiscard]] platform::DosError HoldPc() override { return inner_.HoldPc(); }
  void ReportFailure(std::string_view message) override { inner_.ReportFailure(message); }
  void FailureConcerns(std::string_view path) override { inner_.FailureConcerns(path); }
  void ReportResult(std::string_view group, std::string_view object,
                    platform::Finding finding) override {
    inner_.ReportResult(group, object, finding);
  }

  void WriteStandardOutput(std::string_view bytes) override { inner_.WriteStandardOutput(bytes); }
  bool StandardInputIsConsole() override { return inner_.StandardInputIsConsole(); }
  bool StandardOutputIsConsole() override { return inner_.StandardOutputIsConsole(); }
  std::optional<std::uint8_t> ReadStandardInput() override { return inner_.ReadStandardInput(); }

  void PutCell(int row, int column, platform::Cell cell) override {
    inner_.PutCell(row, column, cell);
  }
  platform::Cell GetCell(int row, int column) override { return inner_.GetCell(row, column); }
  void SetCursor(int row, int column) override { inner_.SetCursor(row, column); }
  void SetTextAttribute(std::uint8_t attribute) override { inner_.SetTextAttribute(attribute); }

  std::optional<platform::KeyCode> TakeKey() override { return inner_.TakeKey(); }
  platform::KeyCode WaitKey() override { return inner_.WaitKey(); }
  void WaitTicks(std::uint32_t ticks) override { inner_.WaitTicks(ticks); }
  std::uint16_t ConventionalMemoryKb() override { return inner_.ConventionalMemoryKb(); }
  std::uint16_t FirstMemoryBlock() override { return inner_.FirstMemoryBlock(); }
  std::uint32_t ReadMemory(std::uint16_t segment, std::uint16_t offset) override {
    return inner_.ReadMemory(segment, offset);
  }

 protected:
  // The services every call goes on to.
  platform::Services& Inner() const { return inner_; }

 private:
  platform::Services& inner_;
};

}  // namespace testsupport
