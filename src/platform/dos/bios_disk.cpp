// BIOS disk reads one sector at a time through a buffer that the DMA can
// fill, by sector number where the BIOS has the extensions of interrupt 13h
// (every disk of over 8 GB needs them; so does any sector past cylinder 1023)
// and by cylinder, head and sector otherwise.

#include "platform/dos/bios_disk.h"

#include <algorithm>

#include <cstddef>
#include <optional>

#include "platform/dos/disk_read_check.h"
#include "platform/dos/interrupts.h"

namespace platform::dos {
namespace {

constexpr std::size_t kSectorBytes = 512;
constexpr std::uint32_t kLastCylinder = 1023;

// Bits 0 to 5 of CX: the sector of a read, or the sectors per track of the
// drive parameters.
constexpr std::uint16_t kSectorBits = 0x3F;

// CX of interrupt 13h AH=02h: the low eight bits of the cylinder in bits 8 to
// 15, its bits 8 and 9 in bits 6 and 7, the sector (1 to 63) in bits 0 to 5.
constexpr std::uint16_t CylinderSectorRegister(std::uint32_t cylinder, std::uint32_t sector) {
  return static_cast<std::uint16_t>(((cylinder & 0xFF) << 8) | ((cylinder >> 2) & 0xC0) | sector);
}
static_assert(CylinderSectorRegister(kLastCylinder, 63) == 0xFFFF);
static_assert(CylinderSectorRegister(0x2A5, 1) == 0xA581);

// The request of interrupt 13h AH=42h: one sector into a far buffer.
struct DiskAddressPacket {
  std::uint8_t size;
  std::uint8_t reserved;
  std::uint16_t count;
  std::uint16_t bufferOffset;
  std::uint16_t bufferSegment;
  std::uint32_t firstLow;
  std::uint32_t firstHigh;
} __attribute__((packed));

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

// A buffer for one sector that does not cross a 64 KB physical boundary,
// which the PC's DMA cannot cross.
char* BounceBuffer() {
  static char area[2 * kSectorBytes];
  const std::uint32_t physical = (static_cast<std::uint32_t>(DataSegment()) << 4) + Near(area);
  return (physical & 0xFFFF) + kSectorBytes > 0x10000 ? area + kSectorBytes : area;
}

// Whether the BIOS reads disk by sector number (interrupt 13h AH=41h,
// BX=55AAh): carry clear, BX=AA55h and the disk access functions (CX bit 0).
bool HasExtensions(std::uint8_t disk) {
  Registers registers;
  registers.ax = 0x4100;
  registers.bx = 0x55AA;
  registers.dx = disk;
  Interrupt<0x13>(registers);
  return !registers.carry && registers.bx == 0xAA55 && (registers.cx & 1) != 0;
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
  const std::uint16_t sectors = registers.cx & kSectorBits;
  if (registers.carry || sectors == 0) {
    return std::nullopt;
  }
  return Geometry{sectors, static_cast<std::uint16_t>((registers.dx >> 8) + 1)};
}

// How a disk is read: by number, or by cylinder, head and sector of its
// geometry (none known: the first track only).
struct DiskAccess {
  bool byNumber = false;
  std::optional<Geometry> geometry;
};

// The registers of a read of one sector by cylinder, head and sector
// (AH=02h), or nothing when the sector lies beyond their reach.
std::optional<Registers> ChsRequest(std::uint8_t disk, std::uint32_t sector,
                                    const std::optional<Geometry>& geometry, char* buffer) {
  std::uint32_t cylinder = 0;
  std::uint32_t head = 0;
  std::uint32_t number = sector + 1;
  if (geometry) {
    const std::uint32_t perCylinder =
        static_cast<std::uint32_t>(geometry->sectors) * geometry->heads;
    cylinder = sector / perCylinder;
    head = sector / geometry->sectors % geometry->heads;
    number = sector % geometry->sectors + 1;
  } else if (sector >= 63) {
    return std::nullopt;
  }
  if (cylinder > kLastCylinder) {
    return std::nullopt;
  }
  Registers request;
  request.ax = 0x0201;
  request.bx = Near(buffer);
  request.cx = CylinderSectorRegister(cylinder, number);
  request.dx = static_cast<std::uint16_t>((head << 8) | disk);
  return request;
}

// Reads one sector into buffer, three tries with a disk reset between them.
DosError ReadOneSector(std::uint8_t disk, std::uint32_t sector, const DiskAccess& access,
                       char* buffer) {
  DiskAddressPacket packet{};
  Registers request;
  if (access.byNumber) {
    request.ax = 0x4200;
    request.dx = disk;
    request.si = Near(&packet);
  } else {
    const std::optional<Registers> chs = ChsRequest(disk, sector, access.geometry, buffer);
    if (!chs) {
      return kSectorNotFound;
    }
    request = *chs;
  }
  std::uint8_t status = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // A failed read may leave its count of sectors done in the packet.
    packet = {sizeof(DiskAddressPacket), 0, 1, Near(buffer), DataSegment(), sector, 0};
    Registers registers = request;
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

}  // namespace

bool BiosHasDisk(std::uint8_t disk) {
  constexpr std::uint8_t kFirstHardDisk = 0x80;
  if (disk < kFirstHardDisk) {
    return true;
  }
  Registers registers;
  registers.ax = 0x0800;
  registers.dx = disk;
  Interrupt<0x13>(registers);
  const std::uint8_t hardDisks = static_cast<std::uint8_t>(registers.dx);
  return !registers.carry && hardDisks > disk - kFirstHardDisk;
}

DosError ReadBiosDisk(std::uint8_t disk, std::uint32_t first, std::uint16_t count, char* buffer) {
  DiskAccess access;
  access.byNumber = HasExtensions(disk);
  if (!access.byNumber) {
    access.geometry = DiskGeometry(disk);
  }
  char* bounce = BounceBuffer();
  for (std::uint16_t i = 0; i < count; ++i) {
    const DosResult<ReadOutcome> result = ReadConfirmed(
        bounce, kSectorBytes, [&] { return ReadOneSector(disk, first + i, access, bounce); });
    if (!result.ok()) {
      return result.error;
    }
    if (result.value == ReadOutcome::kUntouched) {
      return kDriveNotReady;
    }
    std::copy_n(bounce, kSectorBytes, buffer + static_cast<std::size_t>(i) * kSectorBytes);
  }
  return kNoError;
}

}  // namespace platform::dos
