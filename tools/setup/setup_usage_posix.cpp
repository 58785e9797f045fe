// BWSETUP's --help on the POSIX host.

#include "platform/posix/program_start.h"

namespace platform::posix {

UsageTexts ProgramUsageTexts() {
  return {"bwsetup",
          "Usage: bwsetup HOMEDIR [/Y]\n"
          "  or:  bwsetup /A LINESFILE BATCHFILE\n"
          "Write HOMEDIR\\FILELIST.INI, with DOS line ends, for the PC named by DOSPC\n"
          "(the machine itself without it): HOMEDIR as given, the directory of\n"
          "COMSPEC, the highest of the drives C: to F: up to which every boot sector\n"
          "can be read, the memory size, and BAIT1.COM to BAIT4.COM and BAIT5.EXE in\n"
          "HOMEDIR with their sizes. HOMEDIR is a full DOS path such as 'C:\\GUARD'.\n"
          "The lines written are shown.\n"
          "With /A, append the lines of LINESFILE to BATCHFILE (DOS paths) after\n"
          "copying BATCHFILE to its name with the first free extension of .BW0 to\n"
          ".BW9: on a line of their own, in front of a Ctrl-Z end-of-file mark.\n"
          "\n"
          "  /Y             write over an existing FILELIST.INI\n"
          "      --help     display this help and exit\n"
          "      --version  output version information and exit\n"
          "\n"
          "Exit status:\n"
          "  0    FILELIST.INI written; with /A, the lines appended\n"
          "  1    FILELIST.INI exists and was left as it is; with /A, .BW0 to .BW9\n"
          "       are all taken and nothing was changed\n"
          "  255  a wrong command line, or the error report: a bait program or\n"
          "       COMMAND.COM missing, a bait program over 32,767 bytes, a failed write\n"
          "\n"
          "Full documentation: man bwsetup\n"};
}

}  // namespace platform::posix
