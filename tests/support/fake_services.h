#pragma once

// A scripted PC for console and driver tests: 80x25 cells in memory, a
// keyboard fed by the test, a tick clock that only WaitTicks moves, recorded
// standard output and scripted standard input. Files and programs go to an
// optional inner Services, or answer "file not found" without one.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace testsupport {

class FakeServices : public platform::Services {
 public:
  // One call of WaitTicks: what was asked, how long it lasted, whether a
  // key pressed during the wait cut it short, and what the screen showed.
  struct Wait {
    std::uint32_t requestedTicks = 0;
    std::uint32_t waitedTicks = 0;
    bool endedByKey = false;
    std::string screenText;  // the characters of rows 1 to 25, row by row
  };

  // One result a check handed over (ReportResult).
  struct Result {
    std::string group;
    std::string object;
    platform::Finding finding = platform::Finding::kUnchanged;
  };

  explicit FakeServices(platform::Services* inner = nullptr) : inner_(inner) {
    cells_.fill(platform::Cell{});
  }

  // 1-based, as the console counts.
  const platform::Cell& CellAt(int row, int column) const {
    return cells_[Index(row - 1, column - 1)];
  }
  std::string RowText(int row) const {
    std::string text;
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      text += static_cast<char>(CellAt(row, column).character);
    }
    return text;
  }
  // The cursor as the platform was last told it, 1-based.
  int CursorRow() const { return cursorRow_ + 1; }
  int CursorColumn() const { return cursorColumn_ + 1; }
  std::uint8_t TextAttribute() const { return textAttribute_; }

  // The keyboard: a key already in the buffer, or one that arrives when the
  // clock reaches atTick (during a wait, or at once if that time is past).
  void PressKey(platform::KeyCode key) { buffer_.push_back(key); }
  void PressKeyAt(std::uint32_t atTick, platform::KeyCode key) {
    arrivals_.emplace_back(atTick, key);
    std::stable_sort(arrivals_.begin(), arrivals_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  static platform::KeyCode Key(char character, std::uint8_t scanCode = 0) {
    return static_cast<platform::KeyCode>(scanCode << 8 | static_cast<std::uint8_t>(character));
  }
  std::size_t KeysWaiting() const { return buffer_.size(); }

  std::uint32_t Now() const { return now_; }
  const std::vector<Wait>& Waits() const { return waits_; }
  const std::vector<Result>& Results() const { return results_; }

  const std::string& StandardOutput() const { return standardOutput_; }
  void SetStandardInput(std::string bytes) {
    standardInput_ = std::move(bytes);
    inputPosition_ = 0;
  }

  bool standardInputIsConsole = true;
  bool standardOutputIsConsole = true;
  std::string commandTail;
  std::uint16_t memoryKb = 640;
  // DOS's memory chain: its first block's segment (0: no chain), and the
  // first megabyte and the high memory area, which read as zeros until a
  // test writes them (PutMemory). memoryReads counts the reads.
  std::uint16_t firstMemoryBlock = 0;
  std::size_t memoryReads = 0;
  void PutMemory(std::uint16_t segment, std::uint16_t offset, std::string_view bytes) {
    memory_.resize(kMemoryBytes);
    std::copy(bytes.begin(), bytes.end(), memory_.begin() + Linear(segment, offset));
  }
  // Runs in Exit just before the process ends, so that a death test can
  // report what the screen showed.
  std::function<void(const FakeServices&, std::uint8_t status)> onExit;

  void ReportResult(std::string_view group, std::string_view object,
                    platform::Finding finding) override {
    results_.push_back({std::string(group), std::string(object), finding});
  }

  // Files and programs.
  platform::DosResult<platform::Handle> Open(std::string_view path,
                                             platform::Access access) override {
    return inner_ ? inner_->Open(path, access) : NotFound<platform::Handle>();
  }
  platform::DosResult<platform::Handle> Create(std::string_view path) override {
    return inner_ ? inner_->Create(path) : NotFound<platform::Handle>();
  }
  platform::DosResult<std::uint16_t> Read(platform::Handle handle, char* buffer,
                                          std::uint16_t count) override {
    return inner_ ? inner_->Read(handle, buffer, count) : NotFound<std::uint16_t>();
  }
  platform::DosResult<std::uint16_t> Write(platform::Handle handle, const char* bytes,
                                           std::uint16_t count) override {
    return inner_ ? inner_->Write(handle, bytes, count) : NotFound<std::uint16_t>();
  }
  platform::DosResult<std::uint32_t> Seek(platform::Handle handle, std::int32_t offset,
                                          platform::SeekOrigin origin) override {
    return inner_ ? inner_->Seek(handle, offset, origin) : NotFound<std::uint32_t>();
  }
  platform::DosError Close(platform::Handle handle) override {
    return inner_ ? inner_->Close(handle) : platform::kInvalidHandle;
  }
  platform::DosError Delete(std::string_view path) override {
    return inner_ ? inner_->Delete(path) : platform::kFileNotFound;
  }
  platform::DosResult<platform::FoundFile> FindFirst(std::string_view pattern,
                                                     std::uint8_t attributes) override {
    return inner_ ? inner_->FindFirst(pattern, attributes) : NotFound<platform::FoundFile>();
  }
  platform::DosResult<platform::FoundFile> FindNext() override {
    return inner_ ? inner_->FindNext()
                  : platform::DosResult<platform::FoundFile>{{}, platform::kNoMoreFiles};
  }
  platform::DosError SetCurrentDirectory(std::string_view path) override {
    return inner_ ? inner_->SetCurrentDirectory(path) : platform::kPathNotFound;
  }
  std::uint8_t CurrentDrive() override { return inner_ ? inner_->CurrentDrive() : 2; }
  bool DriveExists(std::uint8_t drive) override {
    return inner_ ? inner_->DriveExists(drive) : drive == 2;
  }
  platform::DosError ExtendedError() override {
    return inner_ ? inner_->ExtendedError() : platform::kFileNotFound;
  }
  platform::DosResult<std::uint8_t> GetAttributes(std::string_view path) override {
    return inner_ ? inner_->GetAttributes(path) : NotFound<std::uint8_t>();
  }
  platform::DosError SetAttributes(std::string_view path, std::uint8_t attributes) override {
    return inner_ ? inner_->SetAttributes(path, attributes) : platform::kFileNotFound;
  }
  platform::DosResult<platform::FileDateTime> GetDateTime(platform::Handle handle) override {
    return inner_ ? inner_->GetDateTime(handle)
                  : platform::DosResult<platform::FileDateTime>{{}, platform::kInvalidHandle};
  }
  platform::DosResult<platform::FoundFile> FcbFindFirst(std::string_view name) override {
    return inner_ ? inner_->FcbFindFirst(name)
                  : platform::DosResult<platform::FoundFile>{{}, platform::kNoMoreFiles};
  }
  platform::DosResult<platform::FoundFile> FcbFindNext() override {
    return inner_ ? inner_->FcbFindNext()
                  : platform::DosResult<platform::FoundFile>{{}, platform::kNoMoreFiles};
  }
  platform::DosResult<platform::Handle> ExtendedOpen(std::string_view path,
                                                     platform::Access access) override {
    return inner_ ? inner_->ExtendedOpen(path, access) : NotFound<platform::Handle>();
  }
  platform::DosError Rename(std::string_view from, std::string_view to) override {
    return inner_ ? inner_->Rename(from, to) : platform::kFileNotFound;
  }
  platform::DosResult<std::uint8_t> Execute(std::string_view program,
                                            std::string_view tail) override {
    return inner_ ? inner_->Execute(program, tail) : NotFound<std::uint8_t>();
  }
  std::optional<std::string> Environment(std::string_view name) override {
    return inner_ ? inner_->Environment(name) : std::nullopt;
  }
  std::string CommandTail() override { return commandTail; }

  // Ends the test's process as DOS ends a program: nothing is flushed.
  [[noreturn]] void Exit(std::uint8_t status) override {
    if (onExit) {
      onExit(*this, status);
    }
    std::_Exit(status);
  }

  void WriteStandardOutput(std::string_view bytes) override { standardOutput_ += bytes; }
  bool StandardInputIsConsole() override { return standardInputIsConsole; }
  bool StandardOutputIsConsole() override { return standardOutputIsConsole; }
  std::optional<std::uint8_t> ReadStandardInput() override {
    if (inputPosition_ >= standardInput_.size()) {
      return std::nullopt;
    }
    return static_cast<std::uint8_t>(standardInput_[inputPosition_++]);
  }

  void PutCell(int row, int column, platform::Cell cell) override {
    cells_[Index(row, column)] = cell;
  }
  platform::Cell GetCell(int row, int column) override { return cells_[Index(row, column)]; }
  void SetCursor(int row, int column) override {
    cursorRow_ = row;
    cursorColumn_ = column;
  }
  void SetTextAttribute(std::uint8_t attribute) override { textAttribute_ = attribute; }

  std::optional<platform::KeyCode> TakeKey() override {
    Deliver();
    if (buffer_.empty()) {
      return std::nullopt;
    }
    const platform::KeyCode key = buffer_.front();
    buffer_.pop_front();
    return key;
  }
  // With nothing left to arrive, answers as if Enter were pressed, so that a
  // run waiting for a key never hangs a test.
  platform::KeyCode WaitKey() override {
    Deliver();
    if (buffer_.empty() && !arrivals_.empty()) {
      now_ = std::max(now_, arrivals_.front().first);
      Deliver();
    }
    if (buffer_.empty()) {
      return Key('\r', 0x1C);
    }
    return *TakeKey();
  }

  void WaitTicks(std::uint32_t ticks) override {
    if (now_ > kGiveUpTicks) {
      // Hours of fake time: the code under test waits for a key the test
      // never scripted. Stop rather than spin.
      std::fputs("FakeServices: waiting for a key that never comes\n", stderr);
      std::abort();
    }
    Deliver();
    Wait wait{ticks, ticks, false, {}};
    for (int row = 1; row <= platform::kScreenRows; ++row) {
      wait.screenText += RowText(row);
    }
    const std::uint32_t end = now_ + ticks;
    if (!arrivals_.empty() && arrivals_.front().first <= end) {
      wait.waitedTicks = arrivals_.front().first - now_;
      wait.endedByKey = true;
      now_ = arrivals_.front().first;
    } else {
      now_ = end;
    }
    Deliver();
    waits_.push_back(wait);
  }

  std::uint16_t ConventionalMemoryKb() override { return memoryKb; }
  std::uint16_t FirstMemoryBlock() override { return firstMemoryBlock; }
  std::uint32_t ReadMemory(std::uint16_t segment, std::uint16_t offset) override {
    ++memoryReads;
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) {
      const std::size_t at = Linear(segment, offset) + i;
      value = value << 8 | (at < memory_.size() ? memory_[at] : 0);
    }
    return value;
  }

 private:
  static constexpr std::uint32_t kGiveUpTicks = 18u * 60u * 60u * 10u;
  // Up to FFFF:FFFF and the three bytes after it.
  static constexpr std::size_t kMemoryBytes = 0x110000;

  static std::size_t Linear(std::uint16_t segment, std::uint16_t offset) {
    return std::size_t{segment} * 16 + offset;
  }

  static std::size_t Index(int row, int column) {
    if (row < 0 || row >= platform::kScreenRows || column < 0 ||
        column >= platform::kScreenColumns) {
      // A cell off the screen is a fault of the code under test: end loudly.
      std::abort();
    }
    return static_cast<std::size_t>(row * platform::kScreenColumns + column);
  }

  template <typename T>
  static platform::DosResult<T> NotFound() {
    return {T{}, platform::kFileNotFound};
  }

  // Keys whose time has come go into the buffer.
  void Deliver() {
    while (!arrivals_.empty() && arrivals_.front().first <= now_) {
      buffer_.push_back(arrivals_.front().second);
      arrivals_.erase(arrivals_.begin());
    }
  }

  platform::Services* inner_;
  std::array<platform::Cell, platform::kScreenRows * platform::kScreenColumns> cells_{};
  std::vector<std::uint8_t> memory_;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  std::uint8_t textAttribute_ = 0x07;
  std::deque<platform::KeyCode> buffer_;
  std::vector<std::pair<std::uint32_t, platform::KeyCode>> arrivals_;
  std::uint32_t now_ = 0;
  std::vector<Wait> waits_;
  std::vector<Result> results_;
  std::string standardOutput_;
  std::string standardInput_;
  std::size_t inputPosition_ = 0;
};

}  // namespace testsupport
