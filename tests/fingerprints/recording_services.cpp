#include "recording_services.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace fingerprints_test {

ScreenShot TakeScreenShot(platform::Services& pc) {
  ScreenShot shot;
  for (int row = 0; row < platform::kScreenRows - 1; ++row) {
    std::string characters;
    std::string attributes;
    for (int column = 0; column < platform::kScreenColumns; ++column) {
      const platform::Cell cell = pc.GetCell(row, column);
      characters += static_cast<char>(cell.character);
      attributes += static_cast<char>(cell.attribute);
    }
    shot.characters.push_back(characters);
    shot.attributes.push_back(attributes);
  }
  return shot;
}

RecordingServices::RecordingServices(std::unique_ptr<platform::Services> inner, std::string keys)
    : inner_(std::move(inner)), script_(std::move(keys)) {}

platform::DosResult<platform::Handle> RecordingServices::Open(std::string_view path,
                                                              platform::Access access) {
  return inner_->Open(path, access);
}
platform::DosResult<platform::Handle> RecordingServices::Create(std::string_view path) {
  return inner_->Create(path);
}
platform::DosResult<std::uint16_t> RecordingServices::Read(platform::Handle handle, char* buffer,
                                                           std::uint16_t count) {
  return inner_->Read(handle, buffer, count);
}
platform::DosResult<std::uint16_t> RecordingServices::Write(platform::Handle handle,
                                                            const char* bytes,
                                                            std::uint16_t count) {
  return inner_->Write(handle, bytes, count);
}
platform::DosResult<std::uint32_t> RecordingServices::Seek(platform::Handle handle,
                                                           std::int32_t offset,
                                                           platform::SeekOrigin origin) {
  return inner_->Seek(handle, offset, origin);
}
platform::DosError RecordingServices::Close(platform::Handle handle) {
  return inner_->Close(handle);
}
platform::DosError RecordingServices::Delete(std::string_view path) {
  return inner_->Delete(path);
}
platform::DosResult<platform::FoundFile> RecordingServices::FindFirst(std::string_view pattern,
                                                                      std::uint8_t attributes) {
  searches.emplace_back(pattern);
  return inner_->FindFirst(pattern, attributes);
}
platform::DosResult<platform::FoundFile> RecordingServices::FindNext() {
  return inner_->FindNext();
}
platform::DosError RecordingServices::SetCurrentDirectory(std::string_view path) {
  return inner_->SetCurrentDirectory(path);
}
std::uint8_t RecordingServices::CurrentDrive() {
  return inner_->CurrentDrive();
}
bool RecordingServices::DriveExists(std::uint8_t drive) {
  return inner_->DriveExists(drive);
}
platform::DosError RecordingServices::ExtendedError() {
  return inner_->ExtendedError();
}

platform::DosResult<std::uint8_t> RecordingServices::Execute(std::string_view program,
                                                             std::string_view tail) {
  std::string_view line = tail;
  if (!line.empty() && line.front() == ' ') {
    line.remove_prefix(1);
  }
  line = line.starts_with("/C ") ? line.substr(3) : std::string_view();
  commands.push_back({std::string(program), std::string(tail), std::string(line), keys.size()});
  return inner_->Execute(program, tail);
}
std::optional<std::string> RecordingServices::Environment(std::string_view name) {
  return inner_->Environment(name);
}
std::string RecordingServices::CommandTail() {
  return inner_->CommandTail();
}

void RecordingServices::Exit(std::uint8_t status) {
  std::string_view rest = standardOutput;
  while (!rest.empty()) {
    const ssize_t written = ::write(2, rest.data(), rest.size());
    if (written <= 0) {
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  inner_->Exit(status);
  __builtin_unreachable();
}

void RecordingServices::WriteStandardOutput(std::string_view bytes) {
  bellsSinceKey_ += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\a'));
  standardOutput += bytes;
}

std::optional<std::uint8_t> RecordingServices::ReadStandardInput() {
  if (next_ == script_.size()) {
    return std::nullopt;
  }
  keys.push_back({TakeScreenShot(*inner_), bellsSinceKey_});
  bellsSinceKey_ = 0;
  return static_cast<std::uint8_t>(script_[next_++]);
}

void RecordingServices::PutCell(int row, int column, platform::Cell cell) {
  inner_->PutCell(row, column, cell);
}
platform::Cell RecordingServices::GetCell(int row, int column) {
  return inner_->GetCell(row, column);
}
void RecordingServices::SetCursor(int row, int column) {
  inner_->SetCursor(row, column);
}
void RecordingServices::SetTextAttribute(std::uint8_t attribute) {
  inner_->SetTextAttribute(attribute);
}

// Standard input is redirected, so the keyboard itself never has a key.
std::optional<platform::KeyCode> RecordingServices::TakeKey() {
  return std::nullopt;
}
platform::KeyCode RecordingServices::WaitKey() {
  return 0;
}

void RecordingServices::WaitTicks(std::uint32_t ticks) {
  waits.push_back({ticks, keys.size(), TakeScreenShot(*inner_)});
}

std::uint16_t RecordingServices::ConventionalMemoryKb() {
  return inner_->ConventionalMemoryKb();
}

}  // namespace fingerprints_test
