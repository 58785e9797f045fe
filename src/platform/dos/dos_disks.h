#pragma once

// The sector reads on real DOS, for the tools that read sectors: a drive
// through DOS (interrupt 25h, or interrupt 21h AX=7305h), a BIOS disk through
// interrupt 13h. Only those tools' start-up makes them (sector_tool_entry.cpp),
// so that the checker links none of this code.

#include <cstdint>

#include "platform/dos/disk_letters.h"
#include "platform/platform.h"
#include "platform/sector_reads.h"

namespace platform::dos {

class DosSectorReads final : public SectorReads {
 public:
  // Interrupt 25h, in its packet form for drives over 32 MB, then interrupt
  // 21h AX=7305h; where DOS answers without filling the buffer (DOSBox), the
  // drive's partition read through the BIOS.
  [[nodiscard]] DosError ReadLogicalSectors(std::uint8_t drive, std::uint32_t first,
                                            std::uint16_t count, char* buffer) override;
  [[nodiscard]] DosError ReadDiskSectors(std::uint8_t disk, std::uint32_t first,
                                         std::uint16_t count, char* buffer) override;
  // Interrupt 21h AH=0Dh.
  void FlushBuffers() override;

 private:
  // The drive whose reads DOS answered without reading, and its partition.
  std::uint8_t biosDrive_ = 0xFF;
  DrivePartition partition_{};
};

}  // namespace platform::dos
