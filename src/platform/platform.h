#pragma once

// The seam between the portable core and the machine it runs on. Every
// service answers the way DOS does: a result, or a DOS error code. The core
// turns those codes into the messages of its error report; a platform never
// ends the run on its own except through Exit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// DOS error codes, as interrupt 21h returns them in AX with carry set.
using DosError = std::uint16_t;

inline constexpr DosError kNoError = 0;
inline constexpr DosError kInvalidFunction = 1;
inline constexpr DosError kFileNotFound = 2;
inline constexpr DosError kPathNotFound = 3;
inline constexpr DosError kTooManyOpenFiles = 4;
inline constexpr DosError kAccessDenied = 5;
inline constexpr DosError kInvalidHandle = 6;
inline constexpr DosError kInsufficientMemory = 8;
inline constexpr DosError kBadFormat = 11;
inline constexpr DosError kInvalidDrive = 15;
inline constexpr DosError kNotSameDevice = 17;
inline constexpr DosError kNoMoreFiles = 18;
inline constexpr DosError kWriteProtected = 19;
inline constexpr DosError kDriveNotReady = 21;
inline constexpr DosError kCrcError = 23;
inline constexpr DosError kSeekError = 25;
inline constexpr DosError kUnknownMedia = 26;
inline constexpr DosError kSectorNotFound = 27;
inline constexpr DosError kWriteFault = 29;
inline constexpr DosError kReadFault = 30;
inline constexpr DosError kGeneralFailure = 31;
inline constexpr DosError kSharingViolation = 32;
inline constexpr DosError kLockViolation = 33;

// A value or the DOS error code that refused it. A caller that drops one
// says why, in a cast to void.
template <typename T>
struct [[nodiscard]] DosResult {
  T value{};
  DosError error = kNoError;

  bool ok() const { return error == kNoError; }
};

using Handle = std::uint16_t;

// What a check found of one object: the same as its fingerprint, changed, or
// not there at all.
enum class Finding : std::uint8_t { kUnchanged, kChanged, kMissing };

// Access codes of interrupt 21h AH=3Dh, compatibility sharing mode.
enum class Access : std::uint8_t { kRead = 0, kWrite = 1 };

// Origins of interrupt 21h AH=42h.
enum class SeekOrigin : std::uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

// DOS file attribute bits.
inline constexpr std::uint8_t kAttributeReadOnly = 0x01;
inline constexpr std::uint8_t kAttributeHidden = 0x02;
inline constexpr std::uint8_t kAttributeSystem = 0x04;
inline constexpr std::uint8_t kAttributeDirectory = 0x10;
inline constexpr std::uint8_t kAttributeArchive = 0x20;

// One directory entry found by FindFirst/FindNext.
struct FoundFile {
  std::string name;  // as DOS shows it, without the directory
  std::uint8_t attributes = 0;
  std::uint16_t time = 0;  // DOS packed: hours, minutes, seconds / 2
  std::uint16_t date = 0;  // DOS packed: years since 1980, month, day
  std::uint32_t size = 0;
};

// A file's date and time as DOS keeps them (AX=5700h): time bits 15-11 the
// hour, 10-5 the minute, 4-0 the seconds halved; date bits 15-9 the years
// since 1980, 8-5 the month, 4-0 the day.
struct FileDateTime {
  std::uint16_t time = 0;
  std::uint16_t date = 0;
};

// One cell of the 80x25 text screen: a code page 437 character and the PC
// text attribute (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
};

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// A key as interrupt 16h AH=00h returns it: the scan code in the high byte,
// the character (0 for a key without one) in the low byte.
using KeyCode = std::uint16_t;

class Services {
 public:
  virtual ~Services() = default;

  // Files (interrupt 21h). Paths are DOS paths; the core has checked their
  // names before they reach here.

  // Opens an existing file (AH=3Dh) with the given access, compatibility mode.
  virtual DosResult<Handle> Open(std::string_view path, Access access) = 0;
  // Creates a file with the normal attribute, or cuts an existing one to
  // length 0, and opens it for reading and writing (AH=3Ch).
  virtual DosResult<Handle> Create(std::string_view path) = 0;
  // Reads up to count bytes at the file position (AH=3Fh); returns how many.
  virtual DosResult<std::uint16_t> Read(Handle handle, char* buffer, std::uint16_t count) = 0;
  // Writes count bytes at the file position (AH=40h); returns how many.
  virtual DosResult<std::uint16_t> Write(Handle handle, const char* bytes, std::uint16_t count) = 0;
  // Moves the file position (AH=42h); returns the new position from the start.
  virtual DosResult<std::uint32_t> Seek(Handle handle, std::int32_t offset, SeekOrigin origin) = 0;
  // Whether two open files hold the same bytes from start to end, their
  // positions left as they were; none when this host leaves that to Read
  // (DOS does). A host whose files are large offers it to compare them fast.
  virtual std::optional<bool> SameContents(Handle first, Handle second) {
    static_cast<void>(first);
    static_cast<void>(second);
    return std::nullopt;
  }
  // Closes a handle (AH=3Eh).
  [[nodiscard]] virtual DosError Close(Handle handle) = 0;
  // Deletes one file (AH=41h).
  [[nodiscard]] virtual DosError Delete(std::string_view path) = 0;
  // Starts a directory search (AH=4Eh) for a pattern that may hold * and ?.
  // Attributes 0 match ordinary files only. One search is kept at a time.
  virtual DosResult<FoundFile> FindFirst(std::string_view pattern, std::uint8_t attributes) = 0;
  // The next match of the search FindFirst began (AH=4Fh); kNoMoreFiles at its end.
  virtual DosResult<FoundFile> FindNext() = 0;
  // Sets the current directory of the drive the path names (AH=3Bh); the
  // current drive never changes.
  [[nodiscard]] virtual DosError SetCurrentDirectory(std::string_view path) = 0;
  // The current drive, 0 = A: (AH=19h).
  virtual std::uint8_t CurrentDrive() = 0;
  // Whether a drive exists, 0 = A: (IOCTL AX=4408h answers error 15 when not).
  virtual bool DriveExists(std::uint8_t drive) = 0;
  // The extended error code of the last failed call (AH=59h).
  [[nodiscard]] virtual DosError ExtendedError() = 0;

  // The calls a resident infector strikes on besides the ones above. A PC
  // that lacks one answers kInvalidFunction, as DOS does for a function it
  // does not know.

  // The attributes of a file or directory (AX=4300h).
  virtual DosResult<std::uint8_t> GetAttributes(std::string_view path) {
    static_cast<void>(path);
    return {0, kInvalidFunction};
  }
  // Sets a file's attributes (AX=4301h): read-only, hidden, system, archive.
  [[nodiscard]] virtual DosError SetAttributes(std::string_view path, std::uint8_t attributes) {
    static_cast<void>(path);
    static_cast<void>(attributes);
    return kInvalidFunction;
  }
  // The date and time of an open file (AX=5700h).
  virtual DosResult<FileDateTime> GetDateTime(Handle handle) {
    static_cast<void>(handle);
    return {{}, kInvalidFunction};
  }
  // Starts a search through a file control block (AH=11h) for name, a file
  // name with an optional drive and no directory, in the current directory
  // of its drive; ordinary files only. One such search is kept at a time,
  // apart from FindFirst's; kNoMoreFiles when nothing matches.
  virtual DosResult<FoundFile> FcbFindFirst(std::string_view name) {
    static_cast<void>(name);
    return {{}, kInvalidFunction};
  }
  // The next match of the search FcbFindFirst began (AH=12h); kNoMoreFiles at its end.
  virtual DosResult<FoundFile> FcbFindNext() { return {{}, kInvalidFunction}; }
  // Opens an existing file through the extended open (AH=6Ch, action "open
  // if it exists, fail if not"), compatibility mode; DOS has it from 4.0.
  virtual DosResult<Handle> ExtendedOpen(std::string_view path, Access access) {
    static_cast<void>(path);
    static_cast<void>(access);
    return {0, kInvalidFunction};
  }
  // Renames a file, or moves it within its drive (AH=56h).
  [[nodiscard]] virtual DosError Rename(std::string_view from, std::string_view to) {
    static_cast<void>(from);
    static_cast<void>(to);
    return kInvalidFunction;
  }

  // Programs and the process.

  // Loads and runs a program with a command tail (AX=4B00h) and the
  // caller's environment, and waits for it; returns its exit code (AH=4Dh).
  virtual DosResult<std::uint8_t> Execute(std::string_view program, std::string_view tail) = 0;
  // The value of the environment entry whose name is exactly name.
  virtual std::optional<std::string> Environment(std::string_view name) = 0;
  // The command tail the program was started with (PSP offset 80h).
  virtual std::string CommandTail() = 0;
  // Ends the process with an exit status (AH=4Ch), closing open files.
  [[noreturn]] virtual void Exit(std::uint8_t status) = 0;
  // Holds the PC for this program until it ends, waiting a bounded time while
  // another program holds it; kLockViolation when that time ran out. A PC
  // that runs one program at a time, as DOS does, has nothing to hold.
  [[nodiscard]] virtual DosError HoldPc() { return kNoError; }
  // Told the message of the error report just before the report is written
  // and the run ends, so that a host may say it where its users look too (the
  // POSIX host: on standard error). DOS shows the report alone.
  virtual void ReportFailure(std::string_view message) { static_cast<void>(message); }
  // Told, before ReportFailure, the file that the failure concerns when no
  // call of this platform refused it (a tool that is missing, a program that
  // ran but was not the one asked for), so that a host that names the failed
  // file in its report names that one.
  virtual void FailureConcerns(std::string_view path) { static_cast<void>(path); }
  // Told each result as a check forms it: the title of the check's screen,
  // the object as its line names it, and what was found; so that a host may
  // report the run to programs as well (the POSIX host: at the exit, with the
  // status Exit is given). DOS shows the screens alone.
  virtual void ReportResult(std::string_view group, std::string_view object, Finding finding) {
    static_cast<void>(group);
    static_cast<void>(object);
    static_cast<void>(finding);
  }

  // Standard handles.

  // Writes bytes to standard output (AH=40h on handle 1); redirection follows.
  virtual void WriteStandardOutput(std::string_view bytes) = 0;
  // Whether standard input / output was the console at start (IOCTL AX=4400h).
  virtual bool StandardInputIsConsole() = 0;
  virtual bool StandardOutputIsConsole() = 0;
  // The next byte of standard input (AH=3Fh on handle 0); none at its end.
  virtual std::optional<std::uint8_t> ReadStandardInput() = 0;

  // The 80x25 text screen (video memory at B800:0000, cursor by interrupt
  // 10h). Rows and columns count from 0 here.
  virtual void PutCell(int row, int column, Cell cell) = 0;
  // Puts cell into count cells from row, column on, row after row. A host
  // with the screen in its memory fills them at once: one call a cell cost
  // a slow PC a sixth of a second for each screen it cleared.
  virtual void FillCells(int row, int column, int count, Cell cell) {
    for (int at = row * kScreenColumns + column; count > 0; --count, ++at) {
      PutCell(at / kScreenColumns, at % kScreenColumns, cell);
    }
  }
  virtual Cell GetCell(int row, int column) = 0;
  virtual void SetCursor(int row, int column) = 0;
  // The attribute of text that is not put into cells by the program: the
  // error report, other programs' output and the prompt after the run.
  virtual void SetTextAttribute(std::uint8_t attribute) = 0;

  // The keyboard (interrupt 16h).

  // Takes a waiting key without waiting (AH=01h, then AH=00h).
  virtual std::optional<KeyCode> TakeKey() = 0;
  // Waits for a key and takes it (AH=00h).
  virtual KeyCode WaitKey() = 0;

  // Time (the BIOS tick count at 0040:006Ch, 18.2 a second).

  // Waits the given number of ticks, or less when a key is pressed while it
  // waits; keys waiting before the call do not end it, and no key is taken.
  virtual void WaitTicks(std::uint32_t ticks) = 0;

  // The conventional memory size in KB (interrupt 12h).
  virtual std::uint16_t ConventionalMemoryKb() = 0;

  // DOS's memory chain, where this PC has one.

  // The segment of the first memory control block (interrupt 21h AH=52h, the
  // word before the list of lists); 0, where the vector table lies, on a PC
  // that keeps no such chain.
  virtual std::uint16_t FirstMemoryBlock() { return 0; }
  // The four bytes of memory at segment:offset (a far read), the first in the
  // low byte: the blocks' headers and the interrupt vectors. Only asked
  // where FirstMemoryBlock answers.
  virtual std::uint32_t ReadMemory(std::uint16_t segment, std::uint16_t offset) {
    static_cast<void>(segment);
    static_cast<void>(offset);
    return 0;
  }
};

}  // namespace platform
