#pragma once

// The settings file FILELIST.INI and the global Settings record it fills.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace host {

struct BaitEntry {
  std::string name;
  std::int16_t size = 0;
};

struct Settings {
  std::string homeDir;
  std::string shellDir;
  std::int16_t topDrive = 0;
  std::int16_t memoryKb = 0;
  std::array<BaitEntry, 5> bait;
};

// The scratch bait the exposure makes in the home directory, under the first
// name, and renames to the second. No bait may take a name that starts as
// theirs do, so that none is one of them under another spelling (DOS cuts an
// extension to three characters).
inline constexpr std::string_view kScratchBaitName = "BAIT0.COM";
inline constexpr std::string_view kScratchBaitRenamed = "BAIT0.EXE";
inline constexpr std::string_view kScratchBaitStart = "BAIT0.";

// The record of the whole run; empty texts and zeros until ReadSettings.
extern Settings settings;

// How ReadSettings blanks the screen: the console's ClearScreen, handed in by
// the caller, since the console is a layer above the host.
using ScreenClearer = void (*)(platform::Services& pc);

// Clears the screen with clearScreen, then reads FILELIST.INI of the current
// directory into settings; the last complete record counts. A failure, a
// bait named after a DOS device or the scratch bait included, ends the run.
void ReadSettings(platform::Services& pc, ScreenClearer clearScreen);

// What parsing a settings file's bytes gives: the record and, when parsing
// failed, the report's message ("Input past end of file", "Overflow",
// "Illegal function call", "Out of string space").
struct ParsedSettings {
  Settings record;
  std::string_view error;  // empty when the file read cleanly
};

// Parses the whole content of a settings file, records replacing earlier ones;
// content with no record fails.
ParsedSettings ParseSettings(std::string_view content);

}  // namespace host
