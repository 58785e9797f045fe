#pragma once

// A DOS PC on a POSIX host: the platform services over a PC folder.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/dos_paths.h"
#include "platform/posix/error_lines.h"
#include "platform/posix/failure_memory.h"
#include "platform/posix/file_search.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/pc_config.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/report_options.h"
#include "platform/posix/run_lock.h"
#include "platform/posix/run_report.h"
#include "platform/posix/screen_text.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminal_screen.h"

namespace platform::posix {

// How a program was started: its PC, its current drive and directory (host
// names from the drive's folder), its command tail and its terminal. With a
// terminal in use and a standard output that is none, or a terminal that
// cannot address its cursor, the text of each screen is written to standard
// output instead, unless report options keep standard output for their
// report. A program given report options (the checker) writes the report
// they ask for, and its line to the system log, at its exit.
struct StartState {
  PcConfig config;
  DosLocation start;
  std::string commandTail;
  TerminalUse terminal = TerminalUse::kNone;
  int terminalDescriptor = -1;  // for TerminalUse::kDescriptor
  std::optional<ReportOptions> report;
};

class PosixServices final : public Services {
 public:
  explicit PosixServices(StartState state);
  // Leaves the terminal as Exit does.
  ~PosixServices() override;

  DosResult<Handle> Open(std::string_view path, Access access) override;
  DosResult<Handle> Create(std::string_view path) override;
  DosResult<std::uint16_t> Read(Handle handle, char* buffer, std::uint16_t count) override;
  DosResult<std::uint16_t> Write(Handle handle, const char* bytes, std::uint16_t count) override;
  DosResult<std::uint32_t> Seek(Handle handle, std::int32_t offset, SeekOrigin origin) override;
  std::optional<bool> SameContents(Handle first, Handle second) override {
    return files_.SameContents(first, second);
  }
  [[nodiscard]] DosError Close(Handle handle) override;
  [[nodiscard]] DosError Delete(std::string_view path) override;
  DosResult<FoundFile> FindFirst(std::string_view pattern, std::uint8_t attributes) override;
  DosResult<FoundFile> FindNext() override;
  [[nodiscard]] DosError SetCurrentDirectory(std::string_view path) override;
  std::uint8_t CurrentDrive() override { return paths_.CurrentDrive(); }
  bool DriveExists(std::uint8_t drive) override { return paths_.DriveExists(drive); }
  [[nodiscard]] DosError ExtendedError() override { return lastError_; }
  DosResult<std::uint8_t> GetAttributes(std::string_view path) override;
  [[nodiscard]] DosError SetAttributes(std::string_view path, std::uint8_t attributes) override;
  DosResult<FileDateTime> GetDateTime(Handle handle) override;
  // The search of a file control block: the directory search of FindFirst,
  // kept apart from it, in the current directory of the name's drive.
  DosResult<FoundFile> FcbFindFirst(std::string_view name) override;
  DosResult<FoundFile> FcbFindNext() override;
  // The host opens a file the same way through either open.
  DosResult<Handle> ExtendedOpen(std::string_view path, Access access) override;
  [[nodiscard]] DosError Rename(std::string_view from, std::string_view to) override;

  DosResult<std::uint8_t> Execute(std::string_view program, std::string_view tail) override;
  std::optional<std::string> Environment(std::string_view name) override;
  std::string CommandTail() override { return commandTail_; }
  [[noreturn]] void Exit(std::uint8_t status) override;
  // Advisory locks on the PC folder and its drive folders, so that two runs
  // of one PC, or of two PCs sharing a drive folder, never meet.
  [[nodiscard]] DosError HoldPc() override;
  // Writes the screen's text first (without a terminal on standard output),
  // then keeps for the end the line of standard error that names the failed
  // call's file; none when standard error is the terminal the screen, and
  // with it the report, is on.
  void ReportFailure(std::string_view message) override;
  // The file becomes the one the error line names.
  void FailureConcerns(std::string_view path) override;
  // Kept for the report at the exit.
  void ReportResult(std::string_view group, std::string_view object, Finding finding) override;

  void WriteStandardOutput(std::string_view bytes) override;
  bool StandardInputIsConsole() override { return inputIsConsole_; }
  bool StandardOutputIsConsole() override { return outputIsConsole_; }
  std::optional<std::uint8_t> ReadStandardInput() override;

  void PutCell(int row, int column, Cell cell) override;
  Cell GetCell(int row, int column) override { return screen_.GetCell(row, column); }
  void SetCursor(int row, int column) override {
    failures_.Forget();
    screen_.SetCursor(row, column);
  }
  void SetTextAttribute(std::uint8_t attribute) override {
    failures_.Forget();
    screen_.SetTextAttribute(attribute);
  }

  std::optional<KeyCode> TakeKey() override;
  KeyCode WaitKey() override;
  void WaitTicks(std::uint32_t ticks) override;
  std::uint16_t ConventionalMemoryKb() override { return config_.memoryKb; }

  // For the POSIX tools and tests.

  // The PC this program runs on.
  const PcConfig& Config() const { return config_; }
  // The host path a DOS file name leads to, every link followed, for a host
  // open that follows no link (see DosPaths::ResolveFile); kAccessDenied when
  // it lies outside the drive's folder.
  DosResult<HostFile> HostFileOf(std::string_view dosPath) const {
    return paths_.ResolveFile(dosPath);
  }
  // The host folder of the current directory of the current drive.
  std::string CurrentHostDirectory() const { return paths_.CurrentHostDirectory(); }
  // The current directory of the current drive as a DOS path.
  std::string CurrentDosDirectory() const { return paths_.CurrentDosDirectory(); }
  // Puts a key into the keyboard buffer as if it had been typed.
  void PushKey(KeyCode key) { keyboard_.Push(key); }
  // Draws the screen and leaves the terminal as it was found, in its own
  // colours with the cursor on the line below the screen (as at the exit);
  // then writes the last screen's text and the lines kept for standard error.
  void FinishTerminal();

 private:
  template <typename T>
  T Note(T result) {
    if (!result.ok()) {
      lastError_ = result.error;
    }
    return result;
  }
  DosError Note(DosError error);
  // Notes a call given a file: what failed, or that the call went through.
  template <typename T>
  T NoteFile(T result, std::string_view path, FileCall call) {
    if (result.ok()) {
      failures_.Forget();
    } else {
      failures_.Failed(FullDosPath(paths_, path), result.error, call);
    }
    return Note(std::move(result));
  }
  DosError NoteFile(DosError error, std::string_view path, FileCall call);
  // Whether standard output is kept for the report the options ask for.
  bool ReportsOwnOutput() const;
  // Notes a call on an open handle.
  template <typename T>
  T NoteHandle(T result, Handle handle) {
    if (result.ok()) {
      failures_.Forget();
    } else {
      failures_.FailedOn(handle, result.error);
    }
    return Note(std::move(result));
  }
  DosResult<Handle> NoteOpened(DosResult<Handle> opened, std::string_view path, FileCall call);

  PcConfig config_;
  std::string commandTail_;
  DosPaths paths_;
  PosixFiles files_;
  FileSearch search_;
  FileSearch fcbSearch_;
  Terminal terminal_;
  ErrorLines errorLines_;
  TerminalScreen screen_;
  ScreenText screenText_;
  FailureMemory failures_;
  std::string searchPath_;
  std::string fcbSearchPath_;
  Keyboard keyboard_;
  bool inputIsConsole_ = false;
  bool outputIsConsole_ = false;
  bool inputEnded_ = false;
  DosError lastError_ = kNoError;
  std::optional<RunLock> pcLock_;
  std::optional<RunReport> report_;
};

// Writes bytes to a descriptor, all of them unless it fails.
void WriteAll(int descriptor, std::string_view bytes);

// What standard output on the console shows for bytes: code page 437 as
// UTF-8, with carriage return, line feed, bell, backspace and tab kept.
std::string ConsoleText(std::string_view bytes);

}  // namespace platform::posix
