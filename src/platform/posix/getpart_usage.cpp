// GETPART's --help on the POSIX host.

#include "platform/posix/program_start.h"

namespace platform::posix {

UsageTexts ProgramUsageTexts() {
  return {"getpart",
          "Usage: getpart\n"
          "Copy the master boot record of BIOS disk 80 (its boot code and partition\n"
          "table, 512 bytes) to PART.SEC in the current directory. Disk 80 is the\n"
          "[disks] source of the PC.INI of the PC named by DOSPC. Without a [disks]\n"
          "entry for 80 the PC has no hard disk, and PART.SEC is written empty. A\n"
          "PART.SEC left by an earlier run is removed first, so there is none when\n"
          "the disk cannot be read or its sector has no 55AAh signature.\n"
          "\n"
          "      --help     display this help and exit\n"
          "      --version  output version information and exit\n"
          "\n"
          "Exit status:\n"
          "  0  PART.SEC written (empty: no disk 80)\n"
          "  1  disk 80 cannot be read\n"
          "  2  its first sector has no 55AAh signature\n"
          "  3  PART.SEC cannot be written\n"
          "\n"
          "Full documentation: man baitward\n"};
}

}  // namespace platform::posix
