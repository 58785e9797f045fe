#pragma once

// The platform services on real DOS: interrupt 21h for files, programs and
// the process, video memory at B800:0000 and interrupt 10h for the screen,
// interrupt 16h for the keyboard, the BIOS data area for the timer tick and
// interrupt 12h for memory size. The sector reads are apart, in dos_disks.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform::dos {

// The part of the services a tool that needs few calls gets (GETBAITS): the
// file calls, standard output, the command tail and the exit. Every other
// call answers as DOS does for a function it does not know, so that such a
// tool links none of their code.
class DosFileServices : public Services {
 public:
  // Takes over the process: Ctrl-C ignored, critical errors failing the call
  // that met them, and the state of the standard handles as they were at
  // start. Apart from the building, which sets nothing, so that a program
  // with the whole services keeps no table of this part's calls.
  void TakeOverProcess();

  DosResult<Handle> Open(std::string_view path, Access access) override;
  DosResult<Handle> Create(std::string_view path) override;
  DosResult<std::uint16_t> Read(Handle handle, char* buffer, std::uint16_t count) override;
  DosResult<std::uint16_t> Write(Handle handle, const char* bytes, std::uint16_t count) override;
  DosResult<std::uint32_t> Seek(Handle handle, std::int32_t offset, SeekOrigin origin) override;
  [[nodiscard]] DosError Close(Handle handle) override;
  [[nodiscard]] DosError Delete(std::string_view path) override;
  std::string CommandTail() override;
  [[noreturn]] void Exit(std::uint8_t status) override;
  void WriteStandardOutput(std::string_view bytes) override;
  bool StandardInputIsConsole() override { return inputIsConsole_; }
  bool StandardOutputIsConsole() override { return outputIsConsole_; }
  void SetTextAttribute(std::uint8_t attribute) override { textAttribute_ = attribute; }

  DosResult<FoundFile> FindFirst(std::string_view, std::uint8_t) override {
    return {{}, kInvalidFunction};
  }
  DosResult<FoundFile> FindNext() override { return {{}, kInvalidFunction}; }
  [[nodiscard]] DosError SetCurrentDirectory(std::string_view) override { return kInvalidFunction; }
  std::uint8_t CurrentDrive() override { return 0; }
  bool DriveExists(std::uint8_t) override { return false; }
  [[nodiscard]] DosError ExtendedError() override { return kInvalidFunction; }
  DosResult<std::uint8_t> Execute(std::string_view, std::string_view) override {
    return {0, kInvalidFunction};
  }
  std::optional<std::string> Environment(std::string_view) override { return std::nullopt; }
  std::optional<std::uint8_t> ReadStandardInput() override { return std::nullopt; }
  void PutCell(int, int, Cell) override {}
  Cell GetCell(int, int) override { return {}; }
  void SetCursor(int, int) override {}
  std::optional<KeyCode> TakeKey() override { return std::nullopt; }
  KeyCode WaitKey() override { return 0; }
  void WaitTicks(std::uint32_t) override {}
  std::uint16_t ConventionalMemoryKb() override { return 0; }

 protected:
  bool inputIsConsole_ = false;
  bool outputIsConsole_ = false;
  std::uint8_t textAttribute_ = 0x07;
};

// The services of every other program: the checker, DEBUG, BWSETUP, GETPART.
class DosServices final : public DosFileServices {
 public:
  DosResult<FoundFile> FindFirst(std::string_view pattern, std::uint8_t attributes) override;
  DosResult<FoundFile> FindNext() override;
  [[nodiscard]] DosError SetCurrentDirectory(std::string_view path) override;
  std::uint8_t CurrentDrive() override;
  bool DriveExists(std::uint8_t drive) override;
  [[nodiscard]] DosError ExtendedError() override;
  DosResult<std::uint8_t> GetAttributes(std::string_view path) override;
  [[nodiscard]] DosError SetAttributes(std::string_view path, std::uint8_t attributes) override;
  DosResult<FileDateTime> GetDateTime(Handle handle) override;
  DosResult<FoundFile> FcbFindFirst(std::string_view name) override;
  DosResult<FoundFile> FcbFindNext() override;
  DosResult<Handle> ExtendedOpen(std::string_view path, Access access) override;
  [[nodiscard]] DosError Rename(std::string_view from, std::string_view to) override;

  DosResult<std::uint8_t> Execute(std::string_view program, std::string_view tail) override;
  std::optional<std::string> Environment(std::string_view name) override;
  std::optional<std::uint8_t> ReadStandardInput() override;

  void PutCell(int row, int column, Cell cell) override;
  void FillCells(int row, int column, int count, Cell cell) override;
  Cell GetCell(int row, int column) override;
  void SetCursor(int row, int column) override;

  std::optional<KeyCode> TakeKey() override;
  KeyCode WaitKey() override;
  void WaitTicks(std::uint32_t ticks) override;
  std::uint16_t ConventionalMemoryKb() override;
  std::uint16_t FirstMemoryBlock() override;
  std::uint32_t ReadMemory(std::uint16_t segment, std::uint16_t offset) override;

 private:
  // The find-first/find-next record DOS keeps between the two calls.
  struct TransferArea {
    char reserved[21];
    std::uint8_t attributes;
    std::uint16_t time;
    std::uint16_t date;
    std::uint32_t size;
    char name[13];
  } __attribute__((packed));

  // What AH=11h and AH=12h put into the transfer area for a search through
  // an ordinary file control block: the drive, then the directory entry.
  struct FcbEntry {
    std::uint8_t drive;
    char name[11];  // eight and three characters, padded with blanks
    std::uint8_t attributes;
    char reserved[10];
    std::uint16_t time;
    std::uint16_t date;
    std::uint16_t cluster;
    std::uint32_t size;
    char slack[4];  // some versions copy a whole unopened control block
  } __attribute__((packed));

  DosResult<FoundFile> Found(std::uint16_t ax, bool carry);
  DosResult<FoundFile> FcbFound(std::uint16_t ax);

  TransferArea transferArea_{};
  // The control block of the search FcbFindFirst began; DOS keeps its place in it.
  std::uint8_t fcb_[37]{};
  FcbEntry fcbEntry_{};
};

}  // namespace platform::dos
