#include "platform/posix/posix_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/cp437.h"
#include "platform/posix/dos_error_codes.h"
#include "platform/posix/file_entries.h"
#include "platform/posix/program_runner.h"

namespace platform::posix {
namespace {

// The program a DOS name maps to, opened beneath its drive's folder with
// every link on its way followed, if it is a file: the descriptor it is
// started from, so that what starts is what was checked here.
DosResult<int> OpenProgram(const DosPaths& paths, const HostFile& file) {
  if (!file.exists) {
    return {-1, kFileNotFound};
  }
  const int found = paths.DriveFolder(file.drive).Open(file.relativePath, O_PATH);
  if (found < 0) {
    return {-1, DosErrorOfLookup(errno, kFileNotFound)};
  }
  struct stat status;
  if (fstat(found, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(found);
    return {-1, kAccessDenied};
  }
  return {found, kNoError};
}

}  // namespace

void WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = write(descriptor, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

std::string ConsoleText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char byte : bytes) {
    switch (byte) {
      case '\a':
      case '\b':
      case '\t':
      case '\n':
      case '\r':
        text += byte;
        break;
      default:
        text += Cp437ToUtf8(static_cast<std::uint8_t>(byte));
        break;
    }
  }
  return text;
}

PosixServices::PosixServices(StartState state)
    : config_(std::move(state.config)),
      commandTail_(std::move(state.commandTail)),
      paths_(config_),
      files_(paths_),
      search_(paths_),
      fcbSearch_(paths_),
      terminal_(state.terminal, state.terminalDescriptor),
      errorLines_(terminal_),
      screen_(terminal_, errorLines_,
              state.terminal == TerminalUse::kNone
                  ? TerminalCodes()
                  : TerminalCodes::ForTerm(state.terminal == TerminalUse::kDescriptor
                                               ? state.terminalDescriptor
                                               : STDOUT_FILENO)),
      keyboard_(terminal_) {
  paths_.Start(state.start.drive, std::move(state.start.names));
  if (state.report) {
    report_.emplace(*state.report, config_.root,
                    commandTail_.empty() ? std::string() : commandTail_.substr(1));
  }
  if (state.terminal != TerminalUse::kNone) {
    inputIsConsole_ = isatty(STDIN_FILENO) == 1;
    outputIsConsole_ = isatty(STDOUT_FILENO) == 1;
    // Without a terminal on standard output (cron, a service, a file), or on
    // a terminal the screen cannot be drawn on, the screens would reach no
    // one: their text goes there. A report asked for has it to itself.
    if (!ReportsOwnOutput() && (!outputIsConsole_ || !screen_.Draws())) {
      screenText_ = ScreenText(STDOUT_FILENO);
    }
  }
}

bool PosixServices::ReportsOwnOutput() const {
  return report_ && report_->Options().Any();
}

PosixServices::~PosixServices() {
  FinishTerminal();
}

DosError PosixServices::Note(DosError error) {
  if (error != kNoError) {
    lastError_ = error;
  }
  return error;
}

DosError PosixServices::NoteFile(DosError error, std::string_view path, FileCall call) {
  if (error == kNoError) {
    failures_.Forget();
  } else {
    failures_.Failed(FullDosPath(paths_, path), error, call);
  }
  return Note(error);
}

DosResult<Handle> PosixServices::NoteOpened(DosResult<Handle> opened, std::string_view path,
                                            FileCall call) {
  if (opened.ok()) {
    failures_.Opened(opened.value, FullDosPath(paths_, path));
  }
  return NoteFile(opened, path, call);
}

DosResult<Handle> PosixServices::Open(std::string_view path, Access access) {
  return NoteOpened(files_.Open(path, access), path, FileCall::kOpen);
}

DosResult<Handle> PosixServices::Create(std::string_view path) {
  return NoteOpened(files_.Create(path), path, FileCall::kCreate);
}

DosResult<std::uint16_t> PosixServices::Read(Handle handle, char* buffer, std::uint16_t count) {
  return NoteHandle(files_.Read(handle, buffer, count), handle);
}

// A write that falls short is how a full disk answers: the report that
// follows concerns its file.
DosResult<std::uint16_t> PosixServices::Write(Handle handle, const char* bytes,
                                              std::uint16_t count) {
  DosResult<std::uint16_t> written = NoteHandle(files_.Write(handle, bytes, count), handle);
  if (written.ok() && written.value < count) {
    failures_.FailedOn(handle, kNoError);
  }
  return written;
}

DosResult<std::uint32_t> PosixServices::Seek(Handle handle, std::int32_t offset,
                                             SeekOrigin origin) {
  return NoteHandle(files_.Seek(handle, offset, origin), handle);
}

DosError PosixServices::Close(Handle handle) {
  const DosError error = files_.Close(handle);
  failures_.Closed(handle, error);
  return Note(error);
}

DosError PosixServices::Delete(std::string_view path) {
  return NoteFile(files_.Delete(path), path, FileCall::kDelete);
}

DosResult<FoundFile> PosixServices::FindFirst(std::string_view pattern, std::uint8_t attributes) {
  searchPath_ = pattern;
  return NoteFile(search_.FindFirst(pattern, attributes), pattern, FileCall::kFind);
}

// The end of a search is its usual answer, not a failure to name.
DosResult<FoundFile> PosixServices::FindNext() {
  DosResult<FoundFile> found = search_.FindNext();
  if (found.error == kNoMoreFiles) {
    failures_.Forget();
    return Note(std::move(found));
  }
  return NoteFile(std::move(found), searchPath_, FileCall::kFind);
}

DosResult<std::uint8_t> PosixServices::GetAttributes(std::string_view path) {
  return NoteFile(GetEntryAttributes(paths_, path), path, FileCall::kAttributes);
}

DosError PosixServices::SetAttributes(std::string_view path, std::uint8_t attributes) {
  return NoteFile(SetEntryAttributes(paths_, path, attributes), path, FileCall::kAttributes);
}

DosResult<FileDateTime> PosixServices::GetDateTime(Handle handle) {
  return NoteHandle(files_.GetDateTime(handle), handle);
}

// A control block holds a drive and a name, never a directory: such a name
// matches nothing.
DosResult<FoundFile> PosixServices::FcbFindFirst(std::string_view name) {
  fcbSearchPath_ = name;
  if (name.find_first_of("\\/") != std::string_view::npos) {
    fcbSearch_.End();
    failures_.Forget();
    return Note(DosResult<FoundFile>{{}, kNoMoreFiles});
  }
  DosResult<FoundFile> found = fcbSearch_.FindFirst(name, 0);
  if (found.error == kNoMoreFiles) {
    failures_.Forget();
    return Note(std::move(found));
  }
  return NoteFile(std::move(found), name, FileCall::kFind);
}

DosResult<FoundFile> PosixServices::FcbFindNext() {
  DosResult<FoundFile> found = fcbSearch_.FindNext();
  if (found.error == kNoMoreFiles) {
    failures_.Forget();
    return Note(std::move(found));
  }
  return NoteFile(std::move(found), fcbSearchPath_, FileCall::kFind);
}

DosResult<Handle> PosixServices::ExtendedOpen(std::string_view path, Access access) {
  return NoteOpened(files_.Open(path, access), path, FileCall::kOpen);
}

DosError PosixServices::Rename(std::string_view from, std::string_view to) {
  return NoteFile(RenameEntry(paths_, from, to), from, FileCall::kRename);
}

DosError PosixServices::SetCurrentDirectory(std::string_view path) {
  return NoteFile(paths_.ChangeDirectory(path), path, FileCall::kChangeDirectory);
}

DosResult<std::uint8_t> PosixServices::Execute(std::string_view program, std::string_view tail) {
  DosResult<HostFile> file = paths_.MapFile(program);
  if (!file.ok()) {
    return NoteFile(DosResult<std::uint8_t>{0, file.error}, program, FileCall::kExecute);
  }
  const DosResult<int> opened = OpenProgram(paths_, file.value);
  if (!opened.ok()) {
    return NoteFile(DosResult<std::uint8_t>{0, opened.error}, program, FileCall::kExecute);
  }
  const int folder = paths_.OpenCurrentDirectory();
  if (folder < 0) {
    const DosError refusal = errno == EXDEV ? kAccessDenied : kPathNotFound;
    close(opened.value);
    return NoteFile(DosResult<std::uint8_t>{0, refusal}, program, FileCall::kExecute);
  }
  ChildProgram child{opened.value, file.value.hostPath, tail, folder, config_.root};
  screenText_.Look(screen_);
  screen_.Flush();
  bool hadTerminal = terminal_.IsOpen();
  if (hadTerminal) {
    screen_.PrepareForText();
    terminal_.Restore();
  }
  DosResult<std::uint8_t> result = RunChildProgram(child);
  close(folder);
  close(opened.value);
  if (hadTerminal) {
    terminal_.Resume();
    screen_.Invalidate();
  }
  return NoteFile(result, program, FileCall::kExecute);
}

std::optional<std::string> PosixServices::Environment(std::string_view name) {
  for (const auto& [entryName, value] : config_.environment) {
    if (entryName == name) {
      return value;
    }
  }
  return std::nullopt;
}

void PosixServices::FinishTerminal() {
  screen_.Flush();
  if (terminal_.IsOpen()) {
    screen_.LeaveBelow();
    terminal_.Restore();
  }
  screenText_.EndScreen(screen_);
  errorLines_.Finish();
}

void PosixServices::ReportFailure(std::string_view message) {
  screenText_.EndScreen(screen_);
  // A key wait that input ended, right after a file was found missing, is
  // the guard's: the line says which file, and how to make it.
  const ReportedObject* missing = report_ ? report_->LastMissing() : nullptr;
  const std::vector<std::string> lines =
      missing != nullptr && IsInputEndedMessage(message)
          ? std::vector<std::string>{MissingFingerprintLine(ProgramName(), missing->object)}
          : FailureLines(ProgramName(), message, failures_.Last(), config_.root.empty());
  if (report_) {
    const std::string prefix = EscapedForTerminal(ProgramName()) + ": ";
    report_->Failed(lines.front().substr(prefix.size()));
  }
  for (const std::string& line : lines) {
    errorLines_.AtEnd(line);
  }
}

void PosixServices::ReportResult(std::string_view group, std::string_view object, Finding finding) {
  if (report_) {
    report_->Add(group, object, finding);
  }
}

void PosixServices::FailureConcerns(std::string_view path) {
  failures_.Failed(FullDosPath(paths_, path), kNoError, FileCall::kExecute);
}

void PosixServices::PutCell(int row, int column, Cell cell) {
  failures_.Forget();
  screenText_.BeforePut(screen_, row, column, cell);
  screen_.PutCell(row, column, cell);
}

void PosixServices::Exit(std::uint8_t status) {
  files_.CloseAll();
  FinishTerminal();
  std::exit(report_ ? report_->Finish(status) : status);
}

// A report asked for keeps a standard output that is no terminal to itself:
// the error report's text is then on standard error as its line.
void PosixServices::WriteStandardOutput(std::string_view bytes) {
  failures_.Forget();
  if (ReportsOwnOutput() && !outputIsConsole_) {
    return;
  }
  if (!bytes.empty()) {
    screenText_.OtherOutput(screen_);
  }
  if (!outputIsConsole_) {
    screen_.Flush();
    WriteAll(STDOUT_FILENO, bytes);
    return;
  }
  screen_.PrepareForText();
  const std::string text = ConsoleText(bytes);
  WriteAll(STDOUT_FILENO, text);
  if (terminal_.IsOpen()) {
    screen_.TextWritten(text);
  }
}

std::optional<std::uint8_t> PosixServices::ReadStandardInput() {
  failures_.Forget();
  screenText_.Look(screen_);
  if (inputEnded_) {
    return std::nullopt;
  }
  screen_.Flush();
  while (true) {
    unsigned char byte;
    ssize_t got = read(STDIN_FILENO, &byte, 1);
    if (got == 1) {
      return byte;
    }
    if (got < 0 && errno == EINTR) {
      continue;
    }
    inputEnded_ = true;
    return std::nullopt;
  }
}

std::optional<KeyCode> PosixServices::TakeKey() {
  failures_.Forget();
  screenText_.Look(screen_);
  screen_.Flush();
  return keyboard_.Take();
}

KeyCode PosixServices::WaitKey() {
  failures_.Forget();
  screenText_.Look(screen_);
  screen_.Flush();
  return keyboard_.Wait();
}

void PosixServices::WaitTicks(std::uint32_t ticks) {
  failures_.Forget();
  screenText_.Look(screen_);
  screen_.Flush();
  keyboard_.WaitTicks(ticks);
}

DosError PosixServices::HoldPc() {
  failures_.Forget();
  if (!pcLock_) {
    RunLock lock = RunLock::Take(RunLockFolders(config_), kRunLockWaitNanoseconds);
    if (!lock.Held()) {
      return Note(lock.Error());
    }
    pcLock_.emplace(std::move(lock));
  }
  return kNoError;
}

}  // namespace platform::posix
