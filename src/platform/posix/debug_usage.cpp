// DEBUG's --help on the POSIX host.

#include "platform/posix/program_start.h"

namespace platform::posix {

UsageTexts ProgramUsageTexts() {
  return {"debug",
          "Usage: debug\n"
          "Read debugger commands from standard input, one a line, and do what DOS's\n"
          "DEBUG does for those that BaitWard's boot sector capture uses. Numbers are\n"
          "hexadecimal; letters may be in either case.\n"
          "\n"
          "  n NAME                 name the file that w writes\n"
          "  l ADDRESS DRIVE FIRST COUNT\n"
          "                         load COUNT sectors of DRIVE (0 A:, 2 C:) from\n"
          "                         sector FIRST into the work area at ADDRESS\n"
          "  r cx                   show CX and set it from the next line\n"
          "  w [ADDRESS]            write CX bytes from ADDRESS (default 100) to NAME\n"
          "  q                      quit\n"
          "Any other command gets DEBUG's error line. A drive's sectors come from its\n"
          "[sectors] source in the PC.INI of the PC named by DOSPC.\n"
          "\n"
          "      --help     display this help and exit\n"
          "      --version  output version information and exit\n"
          "\n"
          "Exit status: 0.\n"
          "\n"
          "Full documentation: man baitward\n"};
}

}  // namespace platform::posix
