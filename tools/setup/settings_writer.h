#pragma once

// FILELIST.INI as BWSETUP writes it: the usual layout of nine lines.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/settings_file.h"
#include "platform/platform.h"

namespace setup {

// The lines of settings in the usual layout: homeDir, shellDir, topDrive,
// memoryKb, then one "name,size" line for each bait program.
std::vector<std::string> SettingsLines(const host::Settings& settings);

// Writes the lines, each ended by CR LF, as the whole file at path. A failure
// removes the file, so that no half-written settings stay behind, and ends
// the run through the error report.
void WriteSettingsFile(platform::Services& pc, std::string_view path,
                       std::span<const std::string> lines);

}  // namespace setup
