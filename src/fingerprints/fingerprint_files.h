#pragma once

// The fingerprint and capture files: names, lengths and the bait slots.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fingerprints {

// One protected hard-disk drive: its topDrive code, the debugger's drive
// number and the base name of its capture and fingerprint files.
struct DriveFiles {
  std::int16_t code;
  std::string_view driveDigit;
  std::string_view baseName;
};

// Highest drive first: F:, E:, D:, C:.
inline constexpr std::array<DriveFiles, 4> kDrives{{
    {4, "5", "FBOOT"},
    {3, "4", "EBOOT"},
    {2, "3", "DBOOT"},
    {1, "2", "CBOOT"},
}};

// The drive whose topDrive code is code; nullptr outside 1 to 4.
const DriveFiles* DriveForCode(std::int16_t code);

// A drive's capture file (base name + ".SEC") and fingerprint file (+ ".CHK").
std::string CaptureName(const DriveFiles& drive);
std::string FingerprintName(const DriveFiles& drive);

inline constexpr std::int16_t kBootSectorBytes = 512;
inline constexpr std::int16_t kPartitionBytes = 1024;
inline constexpr std::int16_t kProgramHeadBytes = 128;
inline constexpr std::int16_t kSlotBytes = 32;
inline constexpr std::int16_t kSlotFileBytes = 160;
// A bait's entry slot in the entry file: the five bytes of its directory
// entry (host::DirectoryEntry).
inline constexpr std::int16_t kEntrySlotBytes = 5;
inline constexpr std::int16_t kEntryFileBytes = 25;

inline constexpr std::string_view kPartitionCapture = "PART.SEC";
// The baits as the disk holds them: DISKENT.SEC, five raw 32-byte directory
// entries (the attribute byte at 11, time at 22, date at 24, size at 28, low
// byte first; zeros for a bait not found), and DISKIMG1.SEC to DISKIMG5.SEC,
// each bait's bytes, the digit at kDiskImageDigit naming its entry.
// DISKLIST.SEC is what the tool is given: each bait's full path, a line
// each. kDiskCaptures matches them all.
inline constexpr std::string_view kDiskBaitList = "DISKLIST.SEC";
inline constexpr std::string_view kDiskEntriesCapture = "DISKENT.SEC";
inline constexpr std::int16_t kDiskEntryBytes = 32;
inline constexpr std::int16_t kDiskEntriesBytes = 160;
inline constexpr std::size_t kDiskImageDigit = 7;
inline constexpr std::string_view kDiskCaptures = "DISK*.SEC";
inline constexpr std::string_view kPartitionFingerprint = "PART.CHK";
inline constexpr std::string_view kShellFingerprint = "COMMAND.CHK";
inline constexpr std::string_view kOwnFingerprint = "BAITWARD.CHK";
inline constexpr std::string_view kHeadSlotsFile = "FILECHK1.CHK";
inline constexpr std::string_view kTailSlotsFile = "FILECHK2.CHK";
inline constexpr std::string_view kEntrySlotsFile = "FILECHK3.CHK";
// Whole copies of the two programs.
inline constexpr std::string_view kShellImage = "COMMAND.CPY";
inline constexpr std::string_view kOwnImage = "BAITWARD.CPY";
// Whole copies of the bait files, by entry position.
inline constexpr std::array<std::string_view, 5> kBaitImages{
    "FILEIMG1.CHK", "FILEIMG2.CHK", "FILEIMG3.CHK", "FILEIMG4.CHK", "FILEIMG5.CHK"};
inline constexpr std::string_view kShellName = "COMMAND.COM";
inline constexpr std::string_view kOwnName = "BAITWARD.EXE";

// homeDir + "\" + name, and shellDir + "\" + name.
std::string HomePath(std::string_view name);
std::string ShellPath(std::string_view name);

// Slot entry (1 to 5) of a slot file's first 160 bytes: up to 32 bytes,
// fewer or none when the file ends inside or before it.
std::string_view Slot(std::string_view slotFile, int entry);

// Entry slot of an entry file's first 25 bytes, as Slot does for the others.
std::string_view EntrySlot(std::string_view entryFile, int entry);

// The first and last 32 bytes of a file's image (the whole image when shorter).
std::string_view HeadImage(std::string_view image);
std::string_view TailImage(std::string_view image);

}  // namespace fingerprints
