// Sector reads for the capture tools: DOS absolute disk read (interrupt 25h)
// and the BIOS disk service (interrupt 13h).

#include <cstddef>

#include "platform/dos/dos_services.h"
#include "platform/dos/interrupts.h"

// The stack pointer around interrupt 25h, which leaves the flags on the stack
// and may change any general register; kept in the code segment, reached
// through CS.
__attribute__((used, section(".code_data.absoluteReadStack"))) static std::uint32_t
    absoluteReadStack asm("absoluteReadStack");

namespace platform::dos {
namespace {

constexpr std::size_t kSectorBytes = 512;
constexpr std::uint8_t kFirstFillByte = 0xA5;
constexpr std::uint8_t kSecondFillByte = 0x5A;
constexpr std::uint8_t kFirstHardDisk = 0x80;
constexpr std::uint8_t kDriveC = 2;

// The request of interrupt 25h with CX = FFFFh (DOS 4 and later, any size).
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

// A DOS error code for a BIOS disk status in AH.
DosError BiosDiskError(std::uint8_t status) {
  switch (status) {
    case 0x02:
    case 0x04:
      return kSectorNotFound;
    case 0x03:
      return kWriteProtected;
    case 0x10:
      return kCrcError;
    case 0x40:
      return kSeekError;
    case 0x80:
    case 0xAA:
      return kDriveNotReady;
    default:
      return kGeneralFailure;
  }
}

void Fill(char* buffer, std::size_t count, std::uint8_t value) {
  for (std::size_t i = 0; i < count; ++i) {
    buffer[i] = static_cast<char>(value);
  }
}

bool AllAre(const char* buffer, std::size_t count, std::uint8_t value) {
  for (std::size_t i = 0; i < count; ++i) {
    if (static_cast<std::uint8_t>(buffer[i]) != value) {
      return false;
    }
  }
  return true;
}

// Runs a read that may "succeed" without touching the buffer, as DOSBox's
// interrupt 25h does: with the buffer filled twice with different bytes,
// only a read that really took place changes one of the fills.
enum class Outcome : std::uint8_t { kRead, kUntouched };

template <typename ReadOnce>
DosResult<Outcome> ReadConfirmed(char* buffer, std::size_t count, ReadOnce read) {
  Fill(buffer, count, kFirstFillByte);
  DosError error = read();
  if (error != kNoError) {
    return {Outcome::kRead, error};
  }
  if (!AllAre(buffer, count, kFirstFillByte)) {
    return {Outcome::kRead, kNoError};
  }
  Fill(buffer, count, kSecondFillByte);
  error = read();
  if (error != kNoError) {
    return {Outcome::kRead, error};
  }
  return {AllAre(buffer, count, kSecondFillByte) ? Outcome::kUntouched : Outcome::kRead, kNoError};
}

// A buffer for one sector that does not cross a 64 KB physical boundary,
// which the PC's DMA cannot cross.
char* BounceBuffer() {
  static char area[2 * kSectorBytes];
  const std::uint32_t physical = (static_cast<std::uint32_t>(DataSegment()) << 4) + Near(area);
  return (physical & 0xFFFF) + kSectorBytes > 0x10000 ? area + kSectorBytes : area;
}

struct Geometry {
  std::uint16_t sectors = 0;  // per track
  std::uint16_t heads = 0;
};

// Drive parameters (interrupt 13h, AH=08h); nothing when the BIOS has none.
std::optional<Geometry> DiskGeometry(std::uint8_t disk) {
  Registers registers;
  registers.ax = 0x0800;
  registers.dx = disk;
  Interrupt<0x13>(registers);
  const std::uint16_t sectors = registers.cx & 0x3F;
  if (registers.carry || sectors == 0) {
    return std::nullopt;
  }
  return Geometry{sectors, static_cast<std::uint16_t>((registers.dx >> 8) + 1)};
}

// Reads one sector at cylinder/head/sector (interrupt 13h, AH=02h), three
// tries with a disk reset between them.
DosError ReadOneSector(std::uint8_t disk, std::uint16_t cylinder, std::uint8_t head,
                       std::uint8_t sector, char* buffer) {
  std::uint8_t status = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    Registers registers;
    registers.ax = 0x0201;
    registers.bx = Near(buffer);
    registers.cx =
        static_cast<std::uint16_t>(((cylinder & 0xFF) << 8) | ((cylinder >> 2) & 0xC0) | sector);
    registers.dx = static_cast<std::uint16_t>((head << 8) | disk);
    Interrupt<0x13>(registers);
    if (!registers.carry) {
      return kNoError;
    }
    status = static_cast<std::uint8_t>(registers.ax >> 8);
    Registers reset;
    reset.dx = disk;
    Interrupt<0x13>(reset);
  }
  return BiosDiskError(status);
}

// The first sector of the first primary FAT partition of the first hard disk:
// where DOS's drive C: begins.
DosResult<std::uint32_t> DriveCStart(DosServices& services) {
  char sector[kSectorBytes];
  const DosError error = services.ReadDiskSectors(kFirstHardDisk, 0, 1, sector);
  if (error != kNoError) {
    return {0, error};
  }
  if (static_cast<std::uint8_t>(sector[510]) != 0x55 ||
      static_cast<std::uint8_t>(sector[511]) != 0xAA) {
    return {0, kUnknownMedia};
  }
  for (int entry = 0; entry < 4; ++entry) {
    const auto* slot = reinterpret_cast<const std::uint8_t*>(sector + 0x1BE + entry * 16);
    switch (slot[4]) {
      case 0x01:
      case 0x04:
      case 0x06:
      case 0x0B:
      case 0x0C:
      case 0x0E:
        return {static_cast<std::uint32_t>(slot[8]) | (static_cast<std::uint32_t>(slot[9]) << 8) |
                    (static_cast<std::uint32_t>(slot[10]) << 16) |
                    (static_cast<std::uint32_t>(slot[11]) << 24),
                kNoError};
      default:
        break;
    }
  }
  return {0, kUnknownMedia};
}

}  // namespace

DosError DosServices::ReadLogicalSectors(std::uint8_t drive, std::uint32_t first,
                                         std::uint16_t count, char* buffer) {
  const std::size_t bytes = static_cast<std::size_t>(count) * kSectorBytes;
  const DosResult<Outcome> result = ReadConfirmed(buffer, bytes, [&]() -> DosError {
    std::uint16_t error = 0xFFFF;
    if (first <= 0xFFFF) {
      error = AbsoluteRead(drive, count, static_cast<std::uint16_t>(first), buffer);
    }
    if (error != 0) {
      // Drives over 32 MB take the packet form only.
      AbsoluteReadPacket packet{first, count, Near(buffer), DataSegment()};
      error = AbsoluteRead(drive, 0xFFFF, 0, &packet);
    }
    return error == 0 ? kNoError : DeviceError(error);
  });
  if (result.error != kNoError || result.value == Outcome::kRead) {
    return result.error;
  }
  // DOS answered without reading: C: is read through the BIOS from where
  // its partition starts.
  if (drive != kDriveC) {
    return kGeneralFailure;
  }
  const DosResult<std::uint32_t> start = DriveCStart(*this);
  if (!start.ok()) {
    return start.error;
  }
  return ReadDiskSectors(kFirstHardDisk, start.value + first, count, buffer);
}

DosError DosServices::ReadDiskSectors(std::uint8_t disk, std::uint32_t first, std::uint16_t count,
                                      char* buffer) {
  const std::optional<Geometry> geometry = DiskGeometry(disk);
  char* bounce = BounceBuffer();
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint32_t sector = first + i;
    std::uint16_t cylinder = 0;
    std::uint8_t head = 0;
    std::uint8_t number = 0;
    if (geometry) {
      const std::uint32_t perCylinder =
          static_cast<std::uint32_t>(geometry->sectors) * geometry->heads;
      if (sector / perCylinder > 1023) {
        return kSectorNotFound;
      }
      cylinder = static_cast<std::uint16_t>(sector / perCylinder);
      head = static_cast<std::uint8_t>((sector / geometry->sectors) % geometry->heads);
      number = static_cast<std::uint8_t>(sector % geometry->sectors + 1);
    } else if (sector < 63) {
      // Without drive parameters, the first track still reads by its number.
      number = static_cast<std::uint8_t>(sector + 1);
    } else {
      return kDriveNotReady;
    }
    const DosResult<Outcome> result = ReadConfirmed(
        bounce, kSectorBytes, [&] { return ReadOneSector(disk, cylinder, head, number, bounce); });
    if (!result.ok()) {
      return result.error;
    }
    if (result.value == Outcome::kUntouched) {
      return kDriveNotReady;
    }
    char* to = buffer + static_cast<std::size_t>(i) * kSectorBytes;
    for (std::size_t b = 0; b < kSectorBytes; ++b) {
      to[b] = bounce[b];
    }
  }
  return kNoError;
}

}  // namespace platform::dos
