// The command processor's --help on the POSIX host.

#include "platform/posix/program_start.h"

namespace platform::posix {

UsageTexts ProgramUsageTexts() {
  return {"command",
          "Usage: command /C LINE\n"
          "Run one DOS command line on the PC named by DOSPC (or on this machine), as\n"
          "COMMAND.COM /C does, and end with the exit status of the program it ran.\n"
          "BaitWard runs the PC's COMSPEC this way; it is no interactive shell.\n"
          "\n"
          "LINE is a program, its arguments and these redirections:\n"
          "  <FILE    standard input from FILE\n"
          "  >FILE    standard output to FILE, made anew\n"
          "  >>FILE   standard output added to the end of FILE\n"
          "  NUL      the null device, as FILE\n"
          "A program named with a drive or directory is taken as named, then with .COM,\n"
          "then with .EXE; a bare name is looked for in the current directory, then in\n"
          "each directory of the PC's PATH, .COM before .EXE.\n"
          "\n"
          "      --help     display this help and exit\n"
          "      --version  output version information and exit\n"
          "\n"
          "Exit status: that of the program run; 1 when it cannot be run (\"Bad command\n"
          "or file name\", \"File not found\", \"Access denied\" and the like).\n"
          "\n"
          "Full documentation: man baitward\n"};
}

}  // namespace platform::posix
