#include "setup/batch_append.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "host/error_report.h"
#include "host/file_operations.h"
#include "host/path_names.h"
#include "setup/pc_survey.h"

namespace setup {
namespace {

using platform::DosError;
using platform::Handle;

constexpr char kEndOfFileMark = '\x1A';
constexpr std::uint16_t kChunkBytes = 512;
// What a write of fewer bytes than asked for means.
constexpr DosError kShortWrite = 0;

// The line BWSETUP writes before the report when a step fails: "BWSETUP: "
// and up to four parts that say what became of the files.
struct FailureLine {
  std::string_view parts[4];
};

[[noreturn]] void FailWithLine(platform::Services& pc, const FailureLine& line,
                               std::string_view message) {
  std::string text("BWSETUP: ");
  for (const std::string_view part : line.parts) {
    text += part;
  }
  WriteLine(pc, text);
  host::Fail(pc, message);
}

// The files one append has open, so that a failure closes them all and
// removes a file it left unfinished before the report. Each step sets the
// line that a failure of its calls writes.
class OpenFiles {
 public:
  explicit OpenFiles(platform::Services& pc) : pc_(pc) {}

  void Step(const FailureLine& line) { line_ = line; }

  // Ends the run with the report of error. The message is taken first, as
  // a close or a delete would replace DOS's extended error.
  [[noreturn]] void Fail(DosError error) {
    const std::string_view message =
        error == kShortWrite ? host::kDiskFull : host::MessageForDosError(pc_, error);
    for (std::size_t index = 0; index < count_; ++index) {
      static_cast<void>(pc_.Close(handles_[index]));  // the report is the failed call's
    }
    if (!unfinished_.empty()) {
      static_cast<void>(pc_.Delete(unfinished_));  // at best no half file stays; the report stands
    }
    FailWithLine(pc_, line_, message);
  }

  // The handle of a call that opened a file, kept; a failed call ends the run.
  Handle Keep(const platform::DosResult<Handle>& opened) {
    if (!opened.ok()) {
      Fail(opened.error);
    }
    handles_[count_++] = opened.value;
    return opened.value;
  }

  // Creates a file that a failure removes again until it is closed.
  Handle Create(std::string_view path) {
    const Handle handle = Keep(pc_.Create(path));
    unfinished_ = path;
    return handle;
  }

  std::uint16_t Read(Handle handle, char* buffer, std::uint16_t count) {
    const platform::DosResult<std::uint16_t> read = pc_.Read(handle, buffer, count);
    if (!read.ok()) {
      Fail(read.error);
    }
    return read.value;
  }

  void Write(Handle handle, std::string_view bytes) {
    const platform::DosResult<std::uint16_t> written =
        pc_.Write(handle, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
    if (!written.ok() || written.value != bytes.size()) {
      Fail(written.ok() ? kShortWrite : written.error);
    }
  }

  // Closes the file opened last; a file created is then finished.
  void CloseLast() {
    --count_;
    if (const DosError closed = pc_.Close(handles_[count_]); closed != platform::kNoError) {
      Fail(closed);
    }
    unfinished_ = {};
  }

 private:
  platform::Services& pc_;
  FailureLine line_;
  std::array<Handle, 3> handles_{};
  std::size_t count_ = 0;
  std::string_view unfinished_;
};

void RefuseBadName(platform::Services& pc, std::string_view path) {
  if (const std::string_view message = host::PathMessage(pc, path, host::Wildcards::kRefused);
      !message.empty()) {
    host::Fail(pc, message);
  }
}

// The text of the lines file up to its first Ctrl-Z, its last line ended.
std::string ReadLines(platform::Services& pc, std::string_view path) {
  OpenFiles files(pc);
  files.Step({path, " cannot be read; nothing appended"});
  const Handle handle = files.Keep(pc.Open(path, platform::Access::kRead));
  // One byte more than the longest file taken shows a longer one.
  std::string text(kLongestLinesFile + 1, '\0');
  std::size_t length = 0;
  std::uint16_t read = 0;
  do {
    read =
        files.Read(handle, text.data() + length, static_cast<std::uint16_t>(text.size() - length));
    length += read;
  } while (read != 0 && length < text.size());
  files.CloseLast();
  if (length > kLongestLinesFile) {
    FailWithLine(pc, {path, " is longer than 8,192 bytes; nothing appended"}, host::kOverflow);
  }
  text.resize(std::min(text.find(kEndOfFileMark), length));
  if (text.empty()) {
    FailWithLine(pc, {path, " holds no lines; nothing appended"}, host::kInputPastEndOfFile);
  }
  text += LineEndAfter(text.back());
  return text;
}

// Where the batch file's text ends, and the byte before that end.
struct TextEnd {
  std::uint32_t length = 0;
  std::optional<char> lastByte;
};

// Copies the whole batch file to the backup and finds the end of its text
// on the way; a failure removes the unfinished backup.
TextEnd CopyToBackup(OpenFiles& files, platform::Services& pc, std::string_view batchPath,
                     std::string_view backupPath) {
  files.Step({backupPath, " not written; ", batchPath, " is left as it is"});
  const Handle source = files.Keep(pc.Open(batchPath, platform::Access::kRead));
  const Handle backup = files.Create(backupPath);
  TextEnd end;
  bool markSeen = false;
  std::array<char, kChunkBytes> chunk{};
  for (std::uint16_t read = files.Read(source, chunk.data(), kChunkBytes); read != 0;
       read = files.Read(source, chunk.data(), kChunkBytes)) {
    const std::string_view bytes(chunk.data(), read);
    if (!markSeen) {
      const std::size_t mark = bytes.find(kEndOfFileMark);
      markSeen = mark != std::string_view::npos;
      const std::size_t text = markSeen ? mark : bytes.size();
      if (text > 0) {
        end.lastByte = bytes[text - 1];
      }
      end.length += static_cast<std::uint32_t>(text);
    }
    files.Write(backup, bytes);
  }
  files.CloseLast();
  files.CloseLast();
  return end;
}

}  // namespace

std::optional<std::string> FreeBackupName(platform::Services& pc, std::string_view batchPath) {
  const std::size_t nameStart = batchPath.find_last_of("\\:") + 1;
  std::string name(batchPath.substr(0, batchPath.find('.', nameStart)));
  name += ".BW0";
  for (char digit = '0'; digit <= '9'; ++digit) {
    name.back() = digit;
    if (!host::FileExists(pc, name)) {
      return name;
    }
  }
  return std::nullopt;
}

std::string_view LineEndAfter(std::optional<char> lastByte) {
  if (!lastByte || *lastByte == '\n') {
    return "";
  }
  return *lastByte == '\r' ? "\n" : "\r\n";
}

AppendResult AppendLines(platform::Services& pc, std::string_view linesPath,
                         std::string_view batchPath) {
  RefuseBadName(pc, linesPath);
  RefuseBadName(pc, batchPath);
  const std::string lines = ReadLines(pc, linesPath);
  OpenFiles files(pc);
  // Opened for writing first, so that a read-only or locked batch file ends
  // the run before a backup is made.
  const platform::DosResult<Handle> opened = pc.Open(batchPath, platform::Access::kWrite);
  if (!opened.ok() && opened.error == platform::kFileNotFound) {
    files.Step({batchPath, " not written"});
    files.Write(files.Create(batchPath), lines);
    files.CloseLast();
    return {AppendOutcome::kMade, {}};
  }
  files.Step({batchPath, " cannot be written; nothing appended"});
  const Handle target = files.Keep(opened);
  const std::optional<std::string> backup = FreeBackupName(pc, batchPath);
  if (!backup) {
    static_cast<void>(pc.Close(target));  // nothing was written through it
    return {};
  }
  const TextEnd end = CopyToBackup(files, pc, batchPath, *backup);

  files.Step({batchPath, " may be cut short; ", *backup, " holds it as it was"});
  const platform::DosResult<std::uint32_t> moved =
      pc.Seek(target, static_cast<std::int32_t>(end.length), platform::SeekOrigin::kStart);
  if (!moved.ok()) {
    files.Fail(moved.error);
  }
  std::string appended(LineEndAfter(end.lastByte));
  appended += lines;
  files.Write(target, appended);
  // A write of no bytes ends the file here: an old Ctrl-Z and what followed
  // it go, and the backup keeps them.
  files.Write(target, {});
  files.CloseLast();
  return {AppendOutcome::kAppended, *backup};
}

}  // namespace setup
