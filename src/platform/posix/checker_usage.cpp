// The checker's --help on the POSIX host.

#include "platform/posix/program_start.h"

namespace platform::posix {

UsageTexts ProgramUsageTexts() {
  return {"baitward",
          "Usage: baitward [OPTION]... [/NOEXP | /CREATE | /? | /H]\n"
          "Check a DOS PC for viruses resident in memory: its boot sectors, partition\n"
          "table, COMMAND.COM, BAITWARD.EXE and five bait programs, which a normal run\n"
          "also runs, so that a resident virus gets its chance to infect them.\n"
          "Start it in the home directory that holds FILELIST.INI.\n"
          "\n"
          "  (no switch)  normal run: every check, the bait programs run, checked again\n"
          "  /NOEXP       check the bait programs without running them\n"
          "  /CREATE      write every fingerprint file anew\n"
          "  /? or /H     show the help screen\n"
          "\n"
          "Options, before the switch:\n"
          "  --quiet       nothing on standard output when all is clear, else the findings\n"
          "  --json        one JSON object on standard output: each object checked, the\n"
          "                status and its meaning\n"
          "  --monitoring  the monitoring plugins' one line, and their exit code:\n"
          "                0 OK, 2 CRITICAL for a change, 3 UNKNOWN for an error\n"
          "  --            end of the options\n"
          "  --help        display this help and exit\n"
          "  --version     output version information and exit\n"
          "\n"
          "A switch may be in either case; any other argument means a normal run,\n"
          "but one beginning with '-' is a usage error (status 2) and runs nothing.\n"
          "Every run writes one line to the system log. Without a terminal the\n"
          "pauses are skipped and, with no option, the screens' text is written to\n"
          "standard output.\n"
          "\n"
          "Environment:\n"
          "  DOSPC  the PC folder whose PC.INI describes the PC to check; unset, the\n"
          "         PC is this machine: C: is /, with no boot sector or disk to read\n"
          "\n"
          "Exit status:\n"
          "  0    nothing changed (also /CREATE and the help screen)\n"
          "  1    COMMAND.COM changed, or is not where FILELIST.INI says\n"
          "  2    BAITWARD.EXE changed; or a usage error, and nothing ran\n"
          "  3    a boot sector changed\n"
          "  4    the partition table changed\n"
          "  5    a bait program changed: a virus is active in memory\n"
          "  6    the conventional memory size differs from FILELIST.INI\n"
          "  255  an error ended the run\n"
          "\n"
          "Full documentation: man baitward\n"};
}

}  // namespace platform::posix
