#pragma once

// The description of a PC: its drives, sector sources, disks, memory and DOS
// environment, read from the PC folder's PC.INI or made for the machine itself.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::posix {

// A file or block device read as 512-byte sectors, starting at firstSector.
struct SectorSource {
  std::string hostPath;
  std::uint32_t firstSector = 0;
};

inline constexpr int kDriveCount = 26;

struct PcConfig {
  // Host folder of the PC; empty for the machine itself (no DOSPC).
  std::string root;
  // Host folder of each DOS drive, 0 = A:; none for a drive the PC lacks.
  std::array<std::optional<std::string>, kDriveCount> driveFolders;
  // Logical sectors of each drive, for interrupt 25h.
  std::array<std::optional<SectorSource>, kDriveCount> driveSectors;
  // BIOS disks 80h and up, for interrupt 13h.
  std::vector<std::pair<std::uint8_t, SectorSource>> disks;
  std::uint16_t memoryKb = 640;
  // The DOS environment, in order.
  std::vector<std::pair<std::string, std::string>> environment;
};

// A PC description, or the reason there is none.
struct PcConfigResult {
  PcConfig config;
  std::string error;
};

inline constexpr std::string_view kPcIniName = "PC.INI";
// The most bytes a PC.INI may hold; a longer one is refused unread.
inline constexpr std::size_t kPcIniMaximumSize = 64 * 1024;
// The longest line, its end apart, that inih reads whole; a longer one is
// refused rather than read as several lines.
inline constexpr std::size_t kPcIniMaximumLineLength = 197;

// Reads <root>/PC.INI, at most kPcIniMaximumSize bytes and one more to tell
// that it is too long. Relative folders and sources are relative to root.
PcConfigResult ReadPcConfig(std::string_view root);

// The PC that a PC.INI holding text describes, for the PC folder root; the
// errors name <root>/PC.INI. Refuses a text above kPcIniMaximumSize, a NUL
// byte and a line above kPcIniMaximumLineLength before inih sees them.
PcConfigResult ParsePcConfig(std::string_view root, std::string_view text);

// Where the install puts the command processor, below its prefix; the
// programs in <prefix>/bin find it there.
inline constexpr std::string_view kInstalledCommandProcessor = "libexec/baitward/command";

// The host path of the machine's command processor for a program at
// programHostPath: <prefix>/libexec/baitward/command when the program lies in
// a folder of <prefix> and that file exists (an installed tree), else the
// "command" beside the program (a build tree, or a program of libexec).
std::string DefaultCommandProcessor(std::string_view programHostPath);

// The machine itself: C: is the host root, no other drive, no sector source,
// 640 KB, COMSPEC the DefaultCommandProcessor.
PcConfig DefaultPcConfig(std::string_view programHostPath);

// The DOS path (on C:, the host root) of a host path, for the default PC.
std::string DosPathOnHostRoot(std::string_view hostPath);

}  // namespace platform::posix
