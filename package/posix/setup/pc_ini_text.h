#pragma once

// The PC folder's PC.INI for this machine: written from the devices found,
// and read back when one is kept.

#include <string>
#include <string_view>

namespace baitwardsetup {

// The DOS path of the home directory on drive C:, the machine's root.
inline constexpr std::string_view kDosHome = "C:\\var\\lib\\baitward";

// PC.INI with drive C: at driveFolder, C:'s sectors from partition, BIOS
// disk 80 from disk, 640 KB and the command processor linked in the home
// directory.
std::string PcIniText(std::string_view driveFolder, std::string_view partition,
                      std::string_view disk);

// The sources an existing PC.INI names for C:'s sectors and for disk 80,
// empty where it names none.
struct PcIniSources {
  std::string partition;
  std::string disk;
};
PcIniSources ReadPcIniSources(std::string_view text);

}  // namespace baitwardsetup
