// The file services: interrupt 21h handle functions and the directory search.

#include "platform/dos/asciz_name.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/interrupts.h"

namespace platform::dos {
namespace {

// The result of a call that answers a value in AX, or the error in AX.
DosResult<std::uint16_t> Answer(const Registers& registers) {
  if (registers.carry) {
    return {0, registers.ax};
  }
  return {registers.ax, kNoError};
}

DosError ErrorOf(const Registers& registers) {
  return registers.carry ? registers.ax : kNoError;
}

// Sets the disk transfer area that find-first and find-next fill (AH=1Ah).
// Set before every search step: running a program moves it back to the PSP.
void SetTransferArea(void* area) {
  Dos(0x1A00, 0, 0, Near(area));
}

}  // namespace

DosResult<Handle> DosFileServices::Open(std::string_view path, Access access) {
  const AscizName name(path);
  if (!name.Fits()) {
    return {0, kPathNotFound};
  }
  return Answer(Dos(0x3D00 | static_cast<std::uint8_t>(access), 0, 0, Near(name.Text())));
}

DosResult<Handle> DosFileServices::Create(std::string_view path) {
  const AscizName name(path);
  if (!name.Fits()) {
    return {0, kPathNotFound};
  }
  return Answer(Dos(0x3C00, 0, 0, Near(name.Text())));
}

DosResult<std::uint16_t> DosFileServices::Read(Handle handle, char* buffer, std::uint16_t count) {
  return Answer(Dos(0x3F00, handle, count, Near(buffer)));
}

DosResult<std::uint16_t> DosFileServices::Write(Handle handle, const char* bytes,
                                                std::uint16_t count) {
  return Answer(Dos(0x4000, handle, count, Near(bytes)));
}

DosResult<std::uint32_t> DosFileServices::Seek(Handle handle, std::int32_t offset,
                                               SeekOrigin origin) {
  const auto distance = static_cast<std::uint32_t>(offset);
  const Registers registers =
      Dos(0x4200 | static_cast<std::uint8_t>(origin), handle,
          static_cast<std::uint16_t>(distance >> 16), static_cast<std::uint16_t>(distance));
  if (registers.carry) {
    return {0, registers.ax};
  }
  return {(static_cast<std::uint32_t>(registers.dx) << 16) | registers.ax, kNoError};
}

DosError DosFileServices::Close(Handle handle) {
  return ErrorOf(Dos(0x3E00, handle));
}

DosError DosFileServices::Delete(std::string_view path) {
  const AscizName name(path);
  if (!name.Fits()) {
    return kPathNotFound;
  }
  return ErrorOf(Dos(0x4100, 0, 0, Near(name.Text())));
}

DosResult<FoundFile> DosServices::Found(std::uint16_t ax, bool carry) {
  if (carry) {
    return {{}, ax};
  }
  FoundFile found;
  const char* end = transferArea_.name + sizeof transferArea_.name;
  for (const char* c = transferArea_.name; c < end && *c != '\0'; ++c) {
    found.name += *c;
  }
  found.attributes = transferArea_.attributes;
  found.time = transferArea_.time;
  found.date = transferArea_.date;
  found.size = transferArea_.size;
  return {found, kNoError};
}

DosResult<FoundFile> DosServices::FindFirst(std::string_view pattern, std::uint8_t attributes) {
  const AscizName name(pattern);
  if (!name.Fits()) {
    return {{}, kPathNotFound};
  }
  SetTransferArea(&transferArea_);
  const Registers registers = Dos(0x4E00, 0, attributes, Near(name.Text()));
  return Found(registers.ax, registers.carry);
}

DosResult<FoundFile> DosServices::FindNext() {
  SetTransferArea(&transferArea_);
  const Registers registers = Dos(0x4F00);
  return Found(registers.ax, registers.carry);
}

DosError DosServices::SetCurrentDirectory(std::string_view path) {
  const AscizName name(path);
  if (!name.Fits()) {
    return kPathNotFound;
  }
  return ErrorOf(Dos(0x3B00, 0, 0, Near(name.Text())));
}

std::uint8_t DosServices::CurrentDrive() {
  return static_cast<std::uint8_t>(Dos(0x1900).ax);
}

bool DosServices::DriveExists(std::uint8_t drive) {
  // IOCTL "is the block device removable" (AX=4408h) names drives from 1;
  // only error 15 says there is no such drive (network drives answer 1).
  const Registers registers = Dos(0x4408, static_cast<std::uint16_t>(drive + 1));
  return !(registers.carry && registers.ax == kInvalidDrive);
}

DosError DosServices::ExtendedError() {
  return Dos(0x5900, 0).ax;
}

DosResult<std::uint8_t> DosServices::GetAttributes(std::string_view path) {
  const AscizName name(path);
  if (!name.Fits()) {
    return {0, kPathNotFound};
  }
  const Registers registers = Dos(0x4300, 0, 0, Near(name.Text()));
  if (registers.carry) {
    return {0, registers.ax};
  }
  return {static_cast<std::uint8_t>(registers.cx), kNoError};
}

DosError DosServices::SetAttributes(std::string_view path, std::uint8_t attributes) {
  const AscizName name(path);
  if (!name.Fits()) {
    return kPathNotFound;
  }
  return ErrorOf(Dos(0x4301, 0, attributes, Near(name.Text())));
}

DosResult<FileDateTime> DosServices::GetDateTime(Handle handle) {
  const Registers registers = Dos(0x5700, handle);
  if (registers.carry) {
    return {{}, registers.ax};
  }
  return {{registers.cx, registers.dx}, kNoError};
}

DosResult<FoundFile> DosServices::FcbFound(std::uint16_t ax) {
  // AL is 0 for an entry found, FFh for none.
  if ((ax & 0xFF) != 0) {
    return {{}, kNoMoreFiles};
  }
  // The blank-padded eight and three characters as a name with its dot.
  char name[13];
  std::size_t length = 0;
  for (std::size_t i = 0; i < sizeof fcbEntry_.name; ++i) {
    const char c = fcbEntry_.name[i];
    if (i == 8 && c != ' ') {
      name[length++] = '.';
    }
    if (c != ' ') {
      name[length++] = c;
    }
  }
  FoundFile found;
  found.name.assign(name, length);
  found.attributes = fcbEntry_.attributes;
  found.size = fcbEntry_.size;
  return {found, kNoError};
}

DosResult<FoundFile> DosServices::FcbFindFirst(std::string_view name) {
  const AscizName text(name);
  if (!text.Fits()) {
    return {{}, kPathNotFound};
  }
  for (std::uint8_t& byte : fcb_) {
    byte = 0;
  }
  // The name goes into the control block by DOS's own parse (AX=2900h):
  // drive, eight and three characters, * as ?.
  Registers parse;
  parse.ax = 0x2900;
  parse.si = Near(text.Text());
  parse.di = Near(fcb_);
  Interrupt<0x21>(parse);
  if ((parse.ax & 0xFF) == 0xFF) {
    return {{}, kInvalidDrive};
  }
  SetTransferArea(&fcbEntry_);
  return FcbFound(Dos(0x1100, 0, 0, Near(fcb_)).ax);
}

DosResult<FoundFile> DosServices::FcbFindNext() {
  SetTransferArea(&fcbEntry_);
  return FcbFound(Dos(0x1200, 0, 0, Near(fcb_)).ax);
}

DosResult<Handle> DosServices::ExtendedOpen(std::string_view path, Access access) {
  const AscizName name(path);
  if (!name.Fits()) {
    return {0, kPathNotFound};
  }
  Registers registers;
  registers.ax = 0x6C00;
  registers.bx = static_cast<std::uint8_t>(access);
  registers.dx = 0x0001;  // open an existing file, fail on a missing one
  registers.si = Near(name.Text());
  Interrupt<0x21>(registers);
  if (registers.carry) {
    return {0, registers.ax};
  }
  // The action taken comes back in CX, 1 for a file opened. A DOS without the
  // function leaves CX as it was, whatever it does with AX.
  if (registers.cx != 1) {
    return {0, kInvalidFunction};
  }
  return {registers.ax, kNoError};
}

DosError DosServices::Rename(std::string_view from, std::string_view to) {
  const AscizName oldName(from);
  const AscizName newName(to);
  if (!oldName.Fits() || !newName.Fits()) {
    return kPathNotFound;
  }
  Registers registers;
  registers.ax = 0x5600;
  registers.dx = Near(oldName.Text());
  registers.di = Near(newName.Text());
  Interrupt<0x21>(registers);
  return ErrorOf(registers);
}

}  // namespace platform::dos
