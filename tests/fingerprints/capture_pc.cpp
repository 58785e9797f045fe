#include "capture_pc.h"

#include <utility>

#include "host/settings_file.h"

namespace fingerprints_test {
namespace {

constexpr std::array<std::size_t, 5> kBaitSizes{40, 32, 100, 33, 5000};

}  // namespace

CapturePc::CapturePc(std::int16_t topDrive) : GuardPc(topDrive) {
  for (std::string_view digit : {"2", "3", "4", "5"}) {
    SetBootSector(digit, SectorBytes(digit));
  }
  SetPartition(Pattern(1536, 50));
  WriteShell("COMMAND.COM", Pattern(300, 60));
  WriteHome("BAITWARD.EXE", Pattern(200, 70));
  for (std::size_t entry = 0; entry < kBaitNames.size(); ++entry) {
    WriteHome(kBaitNames[entry], Pattern(kBaitSizes[entry], static_cast<int>(80 + entry)));
    host::settings.bait[entry].size = static_cast<std::int16_t>(kBaitSizes[entry]);
  }
}

RecordingServices& CapturePc::Start(std::string keys, std::string_view startDir) {
  services_ = std::make_unique<RecordingServices>(folder().Start(startDir), std::move(keys));
  return *services_;
}

std::string CapturePc::SectorBytes(std::string_view driveDigit) {
  return Pattern(512, 10 + driveDigit[0] - '0');
}

std::string CapturePc::Fresh(std::string_view fingerprint) const {
  constexpr std::pair<std::string_view, std::string_view> kDriveFingerprints[] = {
      {"5", "FBOOT.CHK"}, {"4", "EBOOT.CHK"}, {"3", "DBOOT.CHK"}, {"2", "CBOOT.CHK"}};
  for (const auto& [digit, name] : kDriveFingerprints) {
    if (fingerprint == name) {
      return SectorBytes(digit);
    }
  }
  if (fingerprint == "PART.CHK") {
    return Partition().substr(0, 1024);
  }
  if (fingerprint == "COMMAND.CHK") {
    return ReadShell("COMMAND.COM").substr(0, 128);
  }
  if (fingerprint == "BAITWARD.CHK") {
    return ReadHome("BAITWARD.EXE").substr(0, 128);
  }
  if (fingerprint == "COMMAND.CPY") {
    return ReadShell("COMMAND.COM");
  }
  if (fingerprint == "BAITWARD.CPY") {
    return ReadHome("BAITWARD.EXE");
  }
  if (fingerprint.starts_with("FILEIMG")) {
    return ReadHome(kBaitNames[static_cast<std::size_t>(fingerprint[7] - '1')]);
  }
  std::string slots;
  for (std::string_view bait : kBaitNames) {
    const std::string file = ReadHome(bait);
    if (fingerprint == "FILECHK3.CHK") {
      slots += HomeEntry(bait);
    } else if (fingerprint == "FILECHK1.CHK") {
      slots += file.substr(0, 32);
    } else {
      slots += file.substr(file.size() < 32 ? 0 : file.size() - 32);
    }
  }
  return slots;
}

}  // namespace fingerprints_test
