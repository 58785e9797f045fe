#pragma once

// The guard PC as the fingerprint tests see it: every source there with
// bytes of its own (the boot sectors of C: to F:, the partition table,
// COMMAND.COM, BAITWARD.EXE and five bait files), and a program whose
// services record what it asked for.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "recording_services.h"
#include "support/guard_pc.h"

namespace fingerprints_test {

using testsupport::Pattern;

class CapturePc : public testsupport::GuardPc {
 public:
  // The guard PC with topDrive, its sources written, and the bait sizes in
  // host::settings those of the bait files.
  explicit CapturePc(std::int16_t topDrive);

  // Services of a program started in startDir, the home directory unless
  // told; keys are the bytes its redirected standard input holds.
  RecordingServices& Start(std::string keys = {}, std::string_view startDir = "C:\\GUARD");

  // The 512 bytes the stand-in debugger reads for a debugger drive digit.
  static std::string SectorBytes(std::string_view driveDigit);

  // What a fingerprint file holds when built from the sources as they
  // stand now (the partition as the tool's next run writes it).
  std::string Fresh(std::string_view fingerprint) const;

  // The whole fingerprint set of a PC whose topDrive is 4.
  static constexpr std::array<std::string_view, 17> kFingerprints{
      "FBOOT.CHK",    "EBOOT.CHK",    "DBOOT.CHK",    "CBOOT.CHK",    "PART.CHK",
      "COMMAND.CHK",  "BAITWARD.CHK", "FILECHK1.CHK", "FILECHK2.CHK", "COMMAND.CPY",
      "BAITWARD.CPY", "FILECHK3.CHK", "FILEIMG1.CHK", "FILEIMG2.CHK", "FILEIMG3.CHK",
      "FILEIMG4.CHK", "FILEIMG5.CHK"};

  static constexpr std::array<std::string_view, 5> kBaitNames{"BAIT1.COM", "BAIT2.COM", "BAIT3.COM",
                                                              "BAIT4.COM", "BAIT5.COM"};

 private:
  std::unique_ptr<RecordingServices> services_;
};

}  // namespace fingerprints_test
