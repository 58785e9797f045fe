#include "capture_pc.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "host/settings_file.h"

namespace fingerprints_test {
namespace {

constexpr std::string_view kPcIni =
    "[drives]\n"
    "C = C\n"
    "[environment]\n"
    "COMSPEC = C:\\TOOLS\\SHELL.COM\n"
    "PATH = C:\\TOOLS\n";

constexpr std::array<std::size_t, 5> kBaitSizes{40, 32, 100, 33, 5000};

// Stands in for the command processor with DEBUG and GETPART.EXE behind it:
// the debugger part reads the file name and drive digit back out of the
// script, so a script of any other shape captures nothing.
std::string ShellScript(const std::string& root) {
  std::string script = "#!/bin/sh\nroot='" + root + "'\n";
  script +=
      "case \"$1\" in\n"
      "  '/C DEBUG <GETBOOT.SCR >NUL')\n"
      "    [ -f GETBOOT.SCR ] || exit 0\n"
      "    cat GETBOOT.SCR >> \"$root/scripts.seen\"\n"
      "    name=$(sed -n '1s/^n \\([A-Z]*\\.SEC\\)\\r$/\\1/p' GETBOOT.SCR)\n"
      "    digit=$(sed -n '2s/^l100 \\([0-9]\\) 0 1\\r$/\\1/p' GETBOOT.SCR)\n"
      "    if [ -n \"$name\" ] && [ -n \"$digit\" ] && [ -f \"$root/sectors/$digit\" ]; then\n"
      "      cp \"$root/sectors/$digit\" \"$name\"\n"
      "    fi ;;\n"
      "  '/C C:\\GUARD\\GETPART.EXE >NUL')\n"
      "    if [ -f \"$root/partition\" ]; then cp \"$root/partition\" PART.SEC; fi\n"
      "    if [ -f \"$root/partition.next\" ]; then\n"
      "      mv \"$root/partition.next\" \"$root/partition\"\n"
      "    fi ;;\n"
      "esac\n";
  return script;
}

std::string HostName(std::string_view folder, std::string_view name) {
  std::string path(folder);
  path += '/';
  path += name;
  return path;
}

}  // namespace

std::string Pattern(std::size_t length, std::uint8_t seed) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    bytes[i] = static_cast<char>((i * 13 + seed * 101u + (i >> 8)) & 0xFF);
  }
  return bytes;
}

CapturePc::CapturePc(std::int16_t topDrive) : pc_(kPcIni) {
  pc_.WriteHostFile("C/TOOLS/SHELL.COM", ShellScript(pc_.Root()));
  ::chmod(pc_.HostPath("C/TOOLS/SHELL.COM").c_str(), 0755);
  for (std::string_view digit : {"2", "3", "4", "5"}) {
    pc_.WriteHostFile(HostName("sectors", digit), SectorBytes(digit));
  }
  SetPartition(Pattern(1536, 50));
  WriteShell("COMMAND.COM", Pattern(300, 60));
  WriteHome("BAITWARD.EXE", Pattern(200, 70));
  for (std::size_t entry = 0; entry < kBaitNames.size(); ++entry) {
    WriteHome(kBaitNames[entry], Pattern(kBaitSizes[entry], static_cast<std::uint8_t>(80 + entry)));
  }

  host::settings = host::Settings{};
  host::settings.homeDir = "C:\\GUARD";
  host::settings.shellDir = "C:\\DOS";
  host::settings.topDrive = topDrive;
  host::settings.memoryKb = 640;
  for (std::size_t entry = 0; entry < kBaitNames.size(); ++entry) {
    host::settings.bait[entry] = {std::string(kBaitNames[entry]),
                                  static_cast<std::int16_t>(kBaitSizes[entry])};
  }
}

RecordingServices& CapturePc::Start(std::string keys, std::string_view startDir) {
  services_ = std::make_unique<RecordingServices>(pc_.Start(startDir), std::move(keys));
  return *services_;
}

std::string CapturePc::SectorBytes(std::string_view driveDigit) {
  return Pattern(512, static_cast<std::uint8_t>(10 + driveDigit[0] - '0'));
}

void CapturePc::RemoveSector(std::string_view driveDigit) const {
  std::filesystem::remove(pc_.HostPath(HostName("sectors", driveDigit)));
}

void CapturePc::SetPartition(std::string_view first, std::string_view second) const {
  pc_.WriteHostFile("partition", first);
  if (!second.empty()) {
    pc_.WriteHostFile("partition.next", second);
  }
}

std::string CapturePc::Partition() const {
  return pc_.ReadHostFile("partition");
}

void CapturePc::RemovePartition() const {
  std::filesystem::remove(pc_.HostPath("partition"));
  std::filesystem::remove(pc_.HostPath("partition.next"));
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
    return Shell("COMMAND.COM").substr(0, 128);
  }
  if (fingerprint == "BAITWARD.CHK") {
    return Home("BAITWARD.EXE").substr(0, 128);
  }
  std::string slots;
  for (std::string_view bait : kBaitNames) {
    const std::string file = Home(bait);
    if (fingerprint == "FILECHK1.CHK") {
      slots += file.substr(0, 32);
    } else {
      slots += file.substr(file.size() < 32 ? 0 : file.size() - 32);
    }
  }
  return slots;
}

std::string CapturePc::Home(std::string_view name) const {
  return pc_.ReadHostFile(HostName("C/GUARD", name));
}

void CapturePc::WriteHome(std::string_view name, std::string_view bytes) const {
  pc_.WriteHostFile(HostName("C/GUARD", name), bytes);
}

bool CapturePc::HomeHas(std::string_view name) const {
  return pc_.HostFileExists(HostName("C/GUARD", name));
}

std::vector<std::string> CapturePc::HomeNames() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(pc_.HostPath("C/GUARD"))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string CapturePc::Shell(std::string_view name) const {
  return pc_.ReadHostFile(HostName("C/DOS", name));
}

void CapturePc::WriteShell(std::string_view name, std::string_view bytes) const {
  pc_.WriteHostFile(HostName("C/DOS", name), bytes);
}

void CapturePc::RemoveShell(std::string_view name) const {
  std::filesystem::remove(pc_.HostPath(HostName("C/DOS", name)));
}

void CapturePc::RemoveHome(std::string_view name) const {
  std::filesystem::remove(pc_.HostPath(HostName("C/GUARD", name)));
}

void CapturePc::MakeReadOnly(std::string_view name) const {
  ::chmod(pc_.HostPath(HostName("C/GUARD", name)).c_str(), 0444);
}

std::string CapturePc::ScriptsSeen() const {
  return pc_.HostFileExists("scripts.seen") ? pc_.ReadHostFile("scripts.seen") : std::string();
}

}  // namespace fingerprints_test
