#pragma once

// What BWSETUP finds out about the PC it runs on, for FILELIST.INI.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/settings_file.h"
#include "platform/platform.h"
#include "platform/sector_reads.h"

namespace setup {

// The directory of a COMSPEC value without a trailing backslash ("Z:" for
// "Z:\COMMAND.COM"), so that the checker's shellDir + "\COMMAND.COM" names
// the file again; none when the value names no directory.
std::optional<std::string> ShellDirectory(std::string_view comspec);

// The highest drive code (1 = C: to 4 = F:) up to which the boot sector of
// every hard-disk drive from C: can be read, through the same sector reads as
// the debugger's captures; 0 when C:'s cannot.
std::int16_t ReadableTopDrive(platform::SectorReads& sectors);

// The settings of this PC for the home directory homeDir: shellDir from
// COMSPEC, topDrive from sectors, memoryKb from interrupt 12h, and BAIT1.COM to BAIT4.COM
// and BAIT5.EXE in homeDir with their sizes. Ends the run through the error report, after a
// line that names what is wrong, when COMSPEC or its COMMAND.COM is missing or
// a bait program is missing or longer than 32,767 bytes.
host::Settings SurveyPc(platform::Services& pc, platform::SectorReads& sectors,
                        std::string_view homeDir);

// Writes text and CR LF to standard output.
void WriteLine(platform::Services& pc, std::string_view text);

}  // namespace setup
