// Sector reads for the capture tools: a drive through DOS (interrupt 25h,
// or interrupt 21h AX=7305h where interrupt 25h refuses, as it does for
// FAT32), a BIOS disk through interrupt 13h.

#include "platform/dos/dos_disks.h"

#include <cstddef>

#include "platform/dos/bios_disk.h"
#include "platform/dos/disk_letters.h"
#include "platform/dos/disk_read_check.h"
#include "platform/dos/interrupts.h"

// The stack pointer around interrupt 25h, which leaves the flags on the stack
// and may change any general register; kept in the code segment, reached
// through CS.
__attribute__((used, section(".code_data.absoluteReadStack"))) static std::uint32_t
    absoluteReadStack asm("absoluteReadStack");

namespace platform::dos {
namespace {

constexpr std::size_t kSectorBytes = 512;

// The request of interrupt 25h with CX = FFFFh (DOS 4 and later, any size)
// and of interrupt 21h AX=7305h.
struct AbsoluteReadPacket {
  std::uint32_t first;
  std::uint16_t count;
  std::uint16_t bufferOffset;
  std::uint16_t bufferSegment;
} __attribute__((packed));

// Absolute disk read (interrupt 25h): AL drive, CX count or FFFFh for the
// packet form, DX first sector, DS:BX buffer or packet. Returns the error
// code in AX, or 0.
std::uint16_t AbsoluteRead(std::uint8_t drive, std::uint16_t count, std::uint16_t first,
                           void* buffer) {
  std::uint16_t ax = drive;
  std::uint16_t bx = Near(buffer);
  std::uint16_t cx = count;
  std::uint16_t dx = first;
  bool carry;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "movl %%esp, %%cs:absoluteReadStack\n\t"
      "int $0x25\n\t"
      "cli\n\t"
      "movl %%cs:absoluteReadStack, %%esp\n\t"
      "sti\n\t"
      "popw %%es\n\t"
      "popw %%ds\n\t"
      "popl %%ebp"
      : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=@ccc"(carry)
      :
      : "esi", "edi", "memory");
  return carry ? (ax == 0 ? 0xFFFF : ax) : 0;
}

// A DOS error code for the device error of interrupt 25h in AL: its codes 0
// to 12 are the critical-error codes 19 to 31.
DosError DeviceError(std::uint16_t ax) {
  const std::uint8_t code = static_cast<std::uint8_t>(ax);
  return code <= 12 ? static_cast<DosError>(kWriteProtected + code) : kGeneralFailure;
}

// Interrupt 25h by first sector and count, which reaches drives of up to
// 32 MB, then in the packet form, which drives over 32 MB take only.
DosError ReadThroughInterrupt25(std::uint8_t drive, std::uint32_t first, std::uint16_t count,
                                char* buffer) {
  std::uint16_t error = 0xFFFF;
  if (first <= 0xFFFF) {
    error = AbsoluteRead(drive, count, static_cast<std::uint16_t>(first), buffer);
  }
  if (error != 0) {
    AbsoluteReadPacket packet{first, count, Near(buffer), DataSegment()};
    error = AbsoluteRead(drive, 0xFFFF, 0, &packet);
  }
  return error == 0 ? kNoError : DeviceError(error);
}

// Extended absolute disk read (interrupt 21h AX=7305h, DOS 7.1 and FreeDOS),
// the read of FAT32 drives: DS:BX the packet, CX = FFFFh, DL the drive from
// 1 = A:, SI = 0 to read. Returns the DOS error code, invalid function where
// DOS does not know the call (AX=7300h, or AL=00h: DOS 7.0 and before).
DosError ReadThroughExtendedRead(std::uint8_t drive, std::uint32_t first, std::uint16_t count,
                                 char* buffer) {
  AbsoluteReadPacket packet{first, count, Near(buffer), DataSegment()};
  Registers registers;
  registers.ax = 0x7305;
  registers.bx = Near(&packet);
  registers.cx = 0xFFFF;
  registers.dx = static_cast<std::uint16_t>(drive + 1);
  registers.si = 0;
  Interrupt<0x21>(registers);
  if (!registers.carry) {
    return kNoError;
  }
  return registers.ax == 0x7300 || (registers.ax & 0xFF) == 0 ? kInvalidFunction : registers.ax;
}

// A hard-disk drive read through the BIOS from where its partition starts,
// within the partition's length.
DosError ReadInPartition(const DrivePartition& partition, std::uint32_t first, std::uint16_t count,
                         char* buffer) {
  if (first >= partition.sectors || count > partition.sectors - first) {
    return kSectorNotFound;
  }
  return ReadBiosDisk(partition.disk, partition.first + first, count, buffer);
}

}  // namespace

DosError DosSectorReads::ReadLogicalSectors(std::uint8_t drive, std::uint32_t first,
                                            std::uint16_t count, char* buffer) {
  if (drive == biosDrive_) {
    return ReadInPartition(partition_, first, count, buffer);
  }
  const std::size_t bytes = static_cast<std::size_t>(count) * kSectorBytes;
  const DosResult<ReadOutcome> absolute = ReadConfirmed(
      buffer, bytes, [&] { return ReadThroughInterrupt25(drive, first, count, buffer); });
  if (absolute.ok() && absolute.value == ReadOutcome::kRead) {
    return kNoError;
  }
  const DosResult<ReadOutcome> extended = ReadConfirmed(
      buffer, bytes, [&] { return ReadThroughExtendedRead(drive, first, count, buffer); });
  if (extended.ok() && extended.value == ReadOutcome::kRead) {
    return kNoError;
  }
  if (!absolute.ok()) {
    // Where DOS lacks the extended read, the refusal of interrupt 25h stands.
    return extended.ok() || extended.error == kInvalidFunction ? absolute.error : extended.error;
  }
  // DOS answered without reading, as DOSBox does: the drive is read through
  // the BIOS from now on, without asking DOS again or the partition tables.
  const DosResult<DrivePartition> partition = FindDrivePartition(drive);
  if (!partition.ok()) {
    return partition.error;
  }
  biosDrive_ = drive;
  partition_ = partition.value;
  return ReadInPartition(partition_, first, count, buffer);
}

DosError DosSectorReads::ReadDiskSectors(std::uint8_t disk, std::uint32_t first,
                                         std::uint16_t count, char* buffer) {
  const DosError error = ReadBiosDisk(disk, first, count, buffer);
  // Asked only after a read failed, so that a disk that reads is never
  // taken for one that is not there.
  if (error != kNoError && !BiosHasDisk(disk)) {
    return kInvalidDrive;
  }
  return error;
}

void DosSectorReads::FlushBuffers() {
  Registers registers;
  registers.ax = 0x0D00;
  Interrupt<0x21>(registers);
}

}  // namespace platform::dos
