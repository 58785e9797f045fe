#!/bin/sh
# The demo PC's start-up script: checks the PC with BaitWard and acts on its
# exit status, as AUTOEXEC.BAT does on a DOS PC.
pc=$(cd "$(dirname "$0")" && pwd)
cd "$pc/C/GUARD" || exit 1
DOSPC=$pc ./BAITWARD.EXE
status=$?
case $status in
  0) echo "BaitWard: all clear." ;;
  1) echo "BaitWard: COMMAND.COM was changed or is missing." ;;
  2) echo "BaitWard: BAITWARD.EXE was changed." ;;
  3) echo "BaitWard: a boot sector was changed." ;;
  4) echo "BaitWard: the partition table was changed." ;;
  5) echo "BaitWard: a bait program was changed: a virus is active in memory." ;;
  6) echo "BaitWard: the memory size changed: a resident program may be hiding." ;;
  *) echo "BaitWard could not run its checks." ;;
esac
[ "$status" -eq 0 ] || echo "Boot from a clean disk before you go on."
exit "$status"
