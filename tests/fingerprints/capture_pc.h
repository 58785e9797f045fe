#pragma once

// A PC folder for the fingerprint tests: drive C: with the home directory
// C:\GUARD and the shell directory C:\DOS, sources of known bytes, and a
// stand-in command processor (a host shell script) that imitates DEBUG and
// GETPART.EXE from prepared sector files, so no real tool is needed.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recording_services.h"
#include "support/temp_pc.h"

namespace fingerprints_test {

class CapturePc {
 public:
  // Writes the PC and fills host::settings with homeDir C:\GUARD, shellDir
  // C:\DOS, topDrive and the five bait names BAIT1.COM .. BAIT5.COM.
  explicit CapturePc(std::int16_t topDrive);

  // Services of a program started in startDir, the home directory unless
  // told; keys are the bytes its redirected standard input holds.
  RecordingServices& Start(std::string keys = {}, std::string_view startDir = "C:\\GUARD");

  // The 512 bytes the stand-in debugger reads for a debugger drive digit;
  // RemoveSector makes that drive give nothing.
  static std::string SectorBytes(std::string_view driveDigit);
  void RemoveSector(std::string_view driveDigit) const;
  // The bytes the stand-in partition tool writes to PART.SEC; with a second
  // one, the tool's first run writes first and every later run second.
  void SetPartition(std::string_view first, std::string_view second = {}) const;
  // What the tool's next run writes.
  std::string Partition() const;
  void RemovePartition() const;

  // What a fingerprint file holds when built from the sources as they
  // stand now (the partition as the tool's next run writes it).
  std::string Fresh(std::string_view fingerprint) const;

  // Files of the home directory and of the shell directory, by DOS name.
  std::string Home(std::string_view name) const;
  void WriteHome(std::string_view name, std::string_view bytes) const;
  bool HomeHas(std::string_view name) const;
  std::vector<std::string> HomeNames() const;  // sorted
  std::string Shell(std::string_view name) const;
  void WriteShell(std::string_view name, std::string_view bytes) const;
  void RemoveShell(std::string_view name) const;
  void RemoveHome(std::string_view name) const;
  void MakeReadOnly(std::string_view name) const;

  // Every GETBOOT.SCR the stand-in debugger was given, in the order given.
  std::string ScriptsSeen() const;

  const testsupport::TempPc& Pc() const { return pc_; }

  // The whole fingerprint set of a PC whose topDrive is 4.
  static constexpr std::array<std::string_view, 9> kFingerprints{
      "FBOOT.CHK",   "EBOOT.CHK",    "DBOOT.CHK",    "CBOOT.CHK",   "PART.CHK",
      "COMMAND.CHK", "BAITWARD.CHK", "FILECHK1.CHK", "FILECHK2.CHK"};

  static constexpr std::array<std::string_view, 5> kBaitNames{"BAIT1.COM", "BAIT2.COM", "BAIT3.COM",
                                                              "BAIT4.COM", "BAIT5.COM"};

 private:
  testsupport::TempPc pc_;
  std::unique_ptr<RecordingServices> services_;
};

// Bytes of a given length that differ from those of any other seed.
std::string Pattern(std::size_t length, std::uint8_t seed);

}  // namespace fingerprints_test
