// GETPART: copies the master boot record of the first hard disk, boot code
// and partition table, into PART.SEC in the current directory.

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

// Exit statuses, for a batch file or a caller that looks.
constexpr int kWritten = 0;
constexpr int kNoDisk = 1;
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

int WritePartitionTable(platform::Services& pc, platform::SectorReads& sectors) {
  std::array<char, kSectorSize> sector{};
  const platform::DosError readError = sectors.ReadDiskSectors(kFirstHardDisk, 0, 1, sector.data());
  if (readError != platform::kNoError) {
    WriteLine(pc, "GETPART: hard disk 80h is missing or cannot be read; PART.SEC not written");
    return kNoDisk;
  }
  // Without the signature the sector is no master boot record, and a copy of
  // it would stand for a partition table that is not there.
  if (!HasBootSignature(sector)) {
    WriteLine(pc,
              "GETPART: sector 0 of hard disk 80h has no 55AAh signature; PART.SEC not written");
    return kNoSignature;
  }
  const platform::DosResult<platform::Handle> file = pc.Create(kCaptureName);
  if (!file.ok()) {
    WriteLine(pc, "GETPART: cannot create PART.SEC");
    return kWriteFailed;
  }
  const platform::DosResult<std::uint16_t> written =
      pc.Write(file.value, sector.data(), kSectorSize);
  const platform::DosError closed = pc.Close(file.value);
  if (!written.ok() || written.value != kSectorSize || closed != platform::kNoError) {
    // A short capture would pass for a changed partition table; leave none.
    static_cast<void>(pc.Delete(kCaptureName));  // at best; the status says none was written
    WriteLine(pc, "GETPART: cannot write PART.SEC");
    return kWriteFailed;
  }
  WriteLine(pc, "GETPART: master boot record of hard disk 80h written to PART.SEC");
  return kWritten;
}

}  // namespace
}  // namespace getpart

int ProgramMain(platform::Services& pc, platform::SectorReads& sectors) {
  return getpart::WritePartitionTable(pc, sectors);
}
