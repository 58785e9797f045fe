#include "support/guard_pc.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/settings_file.h"
#include "support/core_globals.h"

namespace testsupport {
namespace {

constexpr std::string_view kPcIni =
    "[drives]\n"
    "C = C\n"
    "[bios]\n"
    "memory = 640\n"
    "[environment]\n"
    "COMSPEC = C:\\TOOLS\\SHELL.COM\n"
    "PATH = C:\\TOOLS\n";

// The stand-in command processor, run in the host folder of the current
// directory. The debugger part reads the file name and the drive digit back
// out of the script, so a script of any other shape captures nothing.
//
// The disk reader part writes, for each bait path DISKLIST.SEC names (the
// list the checker leaves it), the raw directory entry and the bytes the disk
// would hold for the host file as it stands, unless disk/ tells it otherwise
// for that entry; without the list it writes nothing.
constexpr std::string_view kShellScript = R"sh(#!/bin/sh
root='@ROOT@'
line=${1#/C }
printf '%s\n' "$line" >> "$root/commands.log"
byte() { printf "\\$(printf %03o $(($1 & 255)))"; }
zeros() { head -c "$1" /dev/zero; }
# One bait's 32-byte directory entry: name, attribute, time, date, first
# cluster and size, each word low byte first.
entry() {
  name=$1 file=$2 size=$3 stamp=$4 attribute=$5
  set -- $(date -u -d "@$stamp" '+%Y %-m %-d %-H %-M %-S')
  day=$((($1 - 1980) * 512 + $2 * 32 + $3))
  clock=$(($4 * 2048 + $5 * 32 + $6 / 2))
  printf '%-8.8s%-3.3s' "${name%%.*}" "${name#*.}"
  byte $attribute; zeros 10
  byte $clock; byte $((clock >> 8)); byte $day; byte $((day >> 8)); byte 2; byte 0
  byte $size; byte $((size >> 8)); byte $((size >> 16)); byte $((size >> 24))
}
case $line in
  'DEBUG <GETBOOT.SCR >NUL')
    name=
    digit=
    if [ -f GETBOOT.SCR ]; then
      cat GETBOOT.SCR >> "$root/scripts.seen"
      name=$(sed -n '1s/^n \([A-Z]*\.SEC\)\r$/\1/p' GETBOOT.SCR)
      digit=$(sed -n '2s/^l100 \([0-9]\) 0 1\r$/\1/p' GETBOOT.SCR)
    fi
    printf '%s\n' "$name" >> "$root/captures.log"
    if [ -n "$name" ] && [ -n "$digit" ] && [ -f "$root/sectors/$digit" ]; then
      cp "$root/sectors/$digit" "$name"
    fi ;;
  *'\GETPART.EXE >NUL')
    if [ -f "$root/partition" ]; then cp "$root/partition" PART.SEC; fi
    if [ -f "$root/partition.next" ]; then mv "$root/partition.next" "$root/partition"; fi ;;
  *'\GETBAITS.EXE >NUL')
    disk=$root/disk
    if [ ! -f "$disk/off" ] && [ -f DISKLIST.SEC ]; then
      cat DISKLIST.SEC >> "$root/lists.seen"
      rm -f DISKENT.SEC DISKIMG1.SEC DISKIMG2.SEC DISKIMG3.SEC DISKIMG4.SEC DISKIMG5.SEC
      : > DISKENT.SEC
      n=0
      cr=$(printf '\r')
      while IFS= read -r path; do
        n=$((n + 1))
        path=${path%"$cr"}
        name=${path##*\\}
        file=$root/${path%%:*}/$(printf '%s' "${path#?:\\}" | tr '\\' /)
        if [ -f "$file" ] && [ ! -f "$disk/gone.$n" ]; then
          size=$(stat -c %s "$file")
          if [ -f "$disk/size.$n" ]; then size=$(cat "$disk/size.$n"); fi
          stamp=$(stat -c %Y "$file")
          if [ -f "$disk/time.$n" ]; then stamp=$(cat "$disk/time.$n"); fi
          attribute=32
          case $(stat -c %A "$file") in ??-*) attribute=33 ;; esac
          if [ -f "$disk/attribute.$n" ]; then attribute=$(cat "$disk/attribute.$n"); fi
          entry "$name" "$file" "$size" "$stamp" "$attribute" >> DISKENT.SEC
          source=$file
          if [ -f "$disk/bytes.$n" ]; then source=$disk/bytes.$n; fi
          if [ ! -f "$disk/noimage.$n" ]; then head -c "$size" "$source" > "DISKIMG$n.SEC"; fi
        else
          zeros 32 >> DISKENT.SEC
        fi
      done < DISKLIST.SEC
      if [ -f "$disk/length" ]; then truncate -s "$(cat "$disk/length")" DISKENT.SEC; fi
    fi ;;
  *)
    if [ -f "$root/other.sh" ]; then . "$root/other.sh"; fi ;;
esac
exit 0
)sh";

std::string HostName(std::string_view folder, std::string_view name) {
  std::string path(folder);
  path += '/';
  path += name;
  return path;
}

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

GuardPc::GuardPc(std::int16_t topDrive) : folder_(kPcIni) {
  std::string script(kShellScript);
  script.replace(script.find("@ROOT@"), 6, folder_.Root());
  folder_.WriteHostFile("C/TOOLS/SHELL.COM", script);
  ::chmod(folder_.HostPath("C/TOOLS/SHELL.COM").c_str(), 0755);
  folder_.WriteHostFile("C/DOS/.keep", "");
  // Where the run looks for the capture tools; the command processor above
  // stands in for both.
  folder_.WriteHostFile("C/TOOLS/DEBUG.COM", "");
  folder_.WriteHostFile("C/GUARD/GETPART.EXE", "");
  folder_.WriteHostFile("C/GUARD/GETBAITS.EXE", "");

  ResetCoreGlobals();
  host::settings.homeDir = "C:\\GUARD";
  host::settings.shellDir = "C:\\DOS";
  host::settings.topDrive = topDrive;
  host::settings.memoryKb = 640;
  for (std::size_t entry = 0; entry < host::settings.bait.size(); ++entry) {
    host::settings.bait[entry].name = "BAIT" + std::to_string(entry + 1) + ".COM";
  }
}

std::string GuardPc::ReadHome(std::string_view name) const {
  return folder_.ReadHostFile(HostName("C/GUARD", name));
}

void GuardPc::WriteHome(std::string_view name, std::string_view bytes) const {
  folder_.WriteHostFile(HostName("C/GUARD", name), bytes);
}

bool GuardPc::HomeHas(std::string_view name) const {
  return folder_.HostFileExists(HostName("C/GUARD", name));
}

void GuardPc::RemoveHome(std::string_view name) const {
  std::filesystem::remove(folder_.HostPath(HostName("C/GUARD", name)));
}

void GuardPc::MakeHomeFileReadOnly(std::string_view name) const {
  ::chmod(folder_.HostPath(HostName("C/GUARD", name)).c_str(), 0444);
}

void GuardPc::SetHomeTime(std::string_view name, std::int64_t seconds) const {
  const struct timespec times[2] = {{static_cast<std::time_t>(seconds), 0},
                                    {static_cast<std::time_t>(seconds), 0}};
  ::utimensat(AT_FDCWD, folder_.HostPath(HostName("C/GUARD", name)).c_str(), times, 0);
}

std::string GuardPc::HomeEntry(std::string_view name) const {
  struct stat status {};
  if (::stat(folder_.HostPath(HostName("C/GUARD", name)).c_str(), &status) != 0) {
    return {};
  }
  struct tm parts {};
  ::gmtime_r(&status.st_mtime, &parts);
  const unsigned date = ((parts.tm_year - 80) << 9) | ((parts.tm_mon + 1) << 5) | parts.tm_mday;
  const unsigned time = (parts.tm_hour << 11) | (parts.tm_min << 5) | (parts.tm_sec / 2);
  const unsigned attributes = (status.st_mode & S_IWUSR) != 0 ? 0x20 : 0x21;
  return {static_cast<char>(attributes), static_cast<char>(time & 0xFF),
          static_cast<char>(time >> 8), static_cast<char>(date & 0xFF),
          static_cast<char>(date >> 8)};
}

std::vector<std::string> GuardPc::HomeNames() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.HostPath("C/GUARD"))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string GuardPc::ReadShell(std::string_view name) const {
  return folder_.ReadHostFile(HostName("C/DOS", name));
}

void GuardPc::WriteShell(std::string_view name, std::string_view bytes) const {
  folder_.WriteHostFile(HostName("C/DOS", name), bytes);
}

void GuardPc::RemoveShell(std::string_view name) const {
  std::filesystem::remove(folder_.HostPath(HostName("C/DOS", name)));
}

void GuardPc::SetBootSector(std::string_view driveDigit, std::string_view bytes) const {
  folder_.WriteHostFile(HostName("sectors", driveDigit), bytes);
}

void GuardPc::RemoveBootSector(std::string_view driveDigit) const {
  std::filesystem::remove(folder_.HostPath(HostName("sectors", driveDigit)));
}

void GuardPc::SetPartition(std::string_view first, std::string_view second) const {
  folder_.WriteHostFile("partition", first);
  if (!second.empty()) {
    folder_.WriteHostFile("partition.next", second);
  }
}

std::string GuardPc::Partition() const {
  return folder_.ReadHostFile("partition");
}

void GuardPc::RemovePartition() const {
  std::filesystem::remove(folder_.HostPath("partition"));
  std::filesystem::remove(folder_.HostPath("partition.next"));
}

void GuardPc::OnOtherCommand(std::string_view shellLines) const {
  folder_.WriteHostFile("other.sh", shellLines);
}

std::vector<std::string> GuardPc::Commands() const {
  return Lines(folder_.ReadHostFile("commands.log"));
}

std::vector<std::string> GuardPc::DebugCaptures() const {
  return Lines(folder_.ReadHostFile("captures.log"));
}

std::string GuardPc::ScriptsSeen() const {
  return folder_.ReadHostFile("scripts.seen");
}

void GuardPc::SetDiskBytes(int entry, std::string_view bytes) const {
  folder_.WriteHostFile("disk/bytes." + std::to_string(entry), bytes);
}

void GuardPc::SetDiskTime(int entry, std::int64_t seconds) const {
  folder_.WriteHostFile("disk/time." + std::to_string(entry), std::to_string(seconds));
}

void GuardPc::SetDiskAttribute(int entry, std::uint8_t attribute) const {
  folder_.WriteHostFile("disk/attribute." + std::to_string(entry), std::to_string(attribute));
}

void GuardPc::SetDiskSize(int entry, std::uint32_t size) const {
  folder_.WriteHostFile("disk/size." + std::to_string(entry), std::to_string(size));
}

void GuardPc::HideOnDisk(int entry) const {
  folder_.WriteHostFile("disk/gone." + std::to_string(entry), "");
}

void GuardPc::DropDiskImage(int entry) const {
  folder_.WriteHostFile("disk/noimage." + std::to_string(entry), "");
}

void GuardPc::SetDiskEntriesLength(std::size_t length) const {
  folder_.WriteHostFile("disk/length", std::to_string(length));
}

void GuardPc::StopDiskReader() const {
  folder_.WriteHostFile("disk/off", "");
}

std::string Pattern(std::size_t length, int seed) {
  std::string bytes(length, '\0');
  for (std::size_t index = 0; index < length; ++index) {
    bytes[index] = static_cast<char>(
        (index * 13 + static_cast<std::size_t>(seed) * 101 + (index >> 8)) & 0xFF);
  }
  return bytes;
}

}  // namespace testsupport
