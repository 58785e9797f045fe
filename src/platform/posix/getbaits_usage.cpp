// GETBAITS's --help on the POSIX host.

#include "platform/posix/program_start.h"

namespace platform::posix {

UsageTexts ProgramUsageTexts() {
  return {"getbaits",
          "Usage: getbaits\n"
          "Copy the five baits that FILELIST.INI in the current directory names, read\n"
          "from their home directory past the C library (raw system calls), into the\n"
          "current directory: their 32-byte directory entries, bait 1 first, to\n"
          "DISKENT.SEC (zeros for a bait that is not there), and the bytes of each\n"
          "bait found to DISKIMG1.SEC to DISKIMG5.SEC. Captures left by an earlier\n"
          "run are removed first, so there are none when the home directory cannot\n"
          "be reached.\n"
          "\n"
          "      --help     display this help and exit\n"
          "      --version  output version information and exit\n"
          "\n"
          "Exit status:\n"
          "  0    DISKENT.SEC written\n"
          "  1    the home directory's drive cannot be read\n"
          "  2    that drive holds no FAT file system\n"
          "  3    the home directory cannot be reached\n"
          "  4    a capture file cannot be written\n"
          "  255  FILELIST.INI cannot be read\n"
          "\n"
          "Full documentation: man baitward\n"};
}

}  // namespace platform::posix
