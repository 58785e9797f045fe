#pragma once

// A PC folder for the tests of the checks, the exposure and the
// fingerprints: drive C: with the home directory C:\GUARD and the shell
// directory C:\DOS, and a command processor (C:\TOOLS\SHELL.COM, a host
// shell script) that stands in for DEBUG, GETPART.EXE and GETBAITS.EXE,
// which are there as files (C:\TOOLS\DEBUG.COM on PATH, C:\GUARD\GETPART.EXE,
// C:\GUARD\GETBAITS.EXE) so that the run finds them. It logs each command line, copies the prepared
// sectors out as those tools would, and runs a test's own shell lines for any other command (a bait
// program).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_pc.h"

namespace testsupport {

class GuardPc {
 public:
  // Writes the PC, resets every global of the core and fills host::settings
  // with homeDir C:\GUARD, shellDir C:\DOS, topDrive, 640 KB and the five
  // bait names BAIT1.COM to BAIT5.COM, each of size 0. No source is there
  // yet: no boot sector, partition table, program or bait file.
  explicit GuardPc(std::int16_t topDrive = 1);

  const TempPc& folder() const { return folder_; }

  // Files of the home directory and of the shell directory, by DOS name;
  // a file that is not there reads as empty.
  std::string ReadHome(std::string_view name) const;
  void WriteHome(std::string_view name, std::string_view bytes) const;
  bool HomeHas(std::string_view name) const;
  void RemoveHome(std::string_view name) const;
  void MakeHomeFileReadOnly(std::string_view name) const;
  std::vector<std::string> HomeNames() const;  // sorted
  // Sets a home file's modification time, in seconds since 1970 (UTC).
  void SetHomeTime(std::string_view name, std::int64_t seconds) const;
  // The five bytes of a home file's directory entry as the fingerprints keep
  // them: attributes, then the DOS time and date, low byte first; read from
  // the host file as it stands.
  std::string HomeEntry(std::string_view name) const;
  std::string ReadShell(std::string_view name) const;
  void WriteShell(std::string_view name, std::string_view bytes) const;
  void RemoveShell(std::string_view name) const;

  // The sector the stand-in debugger loads for "l100 digit 0 1" (2 is C:)
  // and writes under the name the script's "n" line gives. Only a script of
  // exactly the shape the checker writes captures anything.
  void SetBootSector(std::string_view driveDigit, std::string_view bytes) const;
  void RemoveBootSector(std::string_view driveDigit) const;
  // The bytes the stand-in partition tool writes to PART.SEC; with a second
  // one, the tool's first run writes first and every later run second.
  void SetPartition(std::string_view first, std::string_view second = {}) const;
  // What the tool's next run writes.
  std::string Partition() const;
  void RemovePartition() const;
  // The stand-in disk reader (GETBAITS.EXE) writes DISKENT.SEC and
  // DISKIMG1.SEC to DISKIMG5.SEC in the current directory from the home
  // directory's files as they stand, for the bait paths DISKLIST.SEC
  // names; each of these makes the disk differ from DOS for bait entry n
  // (1 to 5) from then on:
  // its cluster chain holds bytes (cut at its entry's size) ...
  void SetDiskBytes(int entry, std::string_view bytes) const;
  // ... its entry's date and time are of seconds since 1970 (UTC) ...
  void SetDiskTime(int entry, std::int64_t seconds) const;
  // ... its entry's attribute byte is attribute ...
  void SetDiskAttribute(int entry, std::uint8_t attribute) const;
  // ... its entry's size is size ...
  void SetDiskSize(int entry, std::uint32_t size) const;
  // ... it is not in the directory (32 zero bytes, no image) ...
  void HideOnDisk(int entry) const;
  // ... its chain could not be read (no image).
  void DropDiskImage(int entry) const;
  // DISKENT.SEC cut, or filled with zeros, to length.
  void SetDiskEntriesLength(std::size_t length) const;
  // The reader leaves the directory as it is, as one that never started.
  void StopDiskReader() const;

  // Shell lines run, in the current directory, for every other command
  // line; $line holds the line.
  void OnOtherCommand(std::string_view shellLines) const;

  // Command lines the command processor was given, without "/C ".
  std::vector<std::string> Commands() const;
  // The capture file each GETBOOT.SCR the debugger was handed named, in
  // order; an empty line where it found no script of that shape.
  std::vector<std::string> DebugCaptures() const;
  // Every GETBOOT.SCR the debugger found, in the order found.
  std::string ScriptsSeen() const;

 private:
  TempPc folder_;
};

// Bytes of a given length that differ from those of any other seed from 0
// to 255, and whose 256-byte blocks differ from each other.
std::string Pattern(std::size_t length, int seed);

}  // namespace testsupport
