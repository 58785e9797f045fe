// GETPART: copies the master boot record of the first hard disk, boot code
// and partition table, into PART.SEC in the current directory. PART.SEC is
// left only when it says something true: the master boot record, or no
// bytes at all when the BIOS reports no hard disk. After any other end (a
// read that failed, a sector without the boot signature, a failed write)
// there is no PART.SEC, an earlier one included, and the status is not 0.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "platform/program_main.h"
#include "platform/sector_reads.h"

namespace getpart {
namespace {

constexpr std::uint8_t kFirstHardDisk = 0x80;
constexpr std::uint16_t kSectorSize = 512;
constexpr std::string_view kCaptureName = "PART.SEC";

// Exit statuses, for a batch file or a caller that looks: 0 whenever
// PART.SEC was written, the master boot record or empty.
constexpr int kWritten = 0;
constexpr int kUnreadable = 1;
constexpr int kNoSignature = 2;
constexpr int kWriteFailed = 3;

void WriteLine(platform::Services& pc, std::string_view text) {
  pc.WriteStandardOutput(text);
  pc.WriteStandardOutput("\r\n");
}

bool HasBootSignature(const std::array<char, kSectorSize>& sector) {
  return static_cast<std::uint8_t>(sector[510]) == 0x55 &&
         static_cast<std::uint8_t>(sector[511]) == 0xAA;
}

// Writes bytes as PART.SEC; a short capture would pass for a changed
// partition table, so a failed write leaves none.
int WriteCapture(platform::Services& pc, const char* bytes, std::uint16_t count) {
  const platform::DosResult<platform::Handle> file = pc.Create(kCaptureName);
  if (!file.ok()) {
    WriteLine(pc, "GETPART: cannot create PART.SEC");
    return kWriteFailed;
  }
  const platform::DosResult<std::uint16_t> written =
      count == 0 ? platform::DosResult<std::uint16_t>{} : pc.Write(file.value, bytes, count);
  const platform::DosError closed = pc.Close(file.value);
  if (!written.ok() || written.value != count || closed != platform::kNoError) {
    static_cast<void>(pc.Delete(kCaptureName));  // at best; the status says none was written
    WriteLine(pc, "GETPART: cannot write PART.SEC");
    return kWriteFailed;
  }
  return kWritten;
}

int WritePartitionTable(platform::Services& pc, platform::SectorReads& sectors) {
  // An earlier capture must not stand for a read that fails now.
  if (const platform::DosError removed = pc.Delete(kCaptureName);
      removed != platform::kNoError && removed != platform::kFileNotFound) {
    WriteLine(pc, "GETPART: cannot remove the earlier PART.SEC");
    return kWriteFailed;
  }
  std::array<char, kSectorSize> sector{};
  const platform::DosError readError = sectors.ReadDiskSectors(kFirstHardDisk, 0, 1, sector.data());
  if (readError == platform::kInvalidDrive) {
    // No hard disk, no partition table: said by a PART.SEC of no bytes,
    // which no master boot record can be.
    const int status = WriteCapture(pc, nullptr, 0);
    if (status == kWritten) {
      WriteLine(pc, "GETPART: the BIOS reports no hard disk 80h; PART.SEC written empty");
    }
    return status;
  }
  if (readError != platform::kNoError) {
    WriteLine(pc, "GETPART: hard disk 80h cannot be read; PART.SEC not written");
    return kUnreadable;
  }
  // Without the signature the sector is no master boot record, and a copy of
  // it would stand for a partition table that is not there.
  if (!HasBootSignature(sector)) {
    WriteLine(pc,
              "GETPART: sector 0 of hard disk 80h has no 55AAh signature; PART.SEC not written");
    return kNoSignature;
  }
  const int status = WriteCapture(pc, sector.data(), kSectorSize);
  if (status == kWritten) {
    WriteLine(pc, "GETPART: master boot record of hard disk 80h written to PART.SEC");
  }
  return status;
}

}  // namespace
}  // namespace getpart

int ProgramMain(platform::Services& pc, platform::SectorReads& sectors) {
  return getpart::WritePartitionTable(pc, sectors);
}
