#!/bin/sh
# The checks of a BaitWard normal run as a plain shell script, for the
# benchmark: the same presence tests, the same captures through the same
# command processor and programs, the same comparisons made with cmp (the
# directory entries of the baits, five bytes each, left out), the
# same bait programs run, and the same exit statuses. Started in the home
# directory of the PC folder that DOSPC names; shows nothing.

pc=$DOSPC
comspec=$pc/C/DOS/COMMAND.COM

# FILELIST.INI in its usual layout: four lines, then name,size per bait.
{
  IFS= read -r home
  IFS= read -r shell
  IFS= read -r top
  IFS= read -r memory
  IFS=, read -r name1 size1
  IFS=, read -r name2 size2
  IFS=, read -r name3 size3
  IFS=, read -r name4 size4
  IFS=, read -r name5 size5
} <<END
$(tr -d '\r' < FILELIST.INI)
END
shell_folder=$pc/C/$(printf '%s' "${shell#C:\\}" | tr '\\' /)

run() { "$comspec" "/C $1"; }

# The fingerprint guard: each file must be there.
drive=$top
while [ "$drive" -ge 1 ]; do
  set -- F E D C
  shift $((4 - drive))
  [ -f "${1}BOOT.CHK" ] || exit 255
  drive=$((drive - 1))
done
for file in FILECHK1.CHK FILECHK2.CHK PART.CHK COMMAND.CHK BAITWARD.CHK COMMAND.CPY BAITWARD.CPY \
            FILECHK3.CHK FILEIMG1.CHK FILEIMG2.CHK FILEIMG3.CHK FILEIMG4.CHK FILEIMG5.CHK; do
  [ -f "$file" ] || exit 255
done

bios=$(sed -n 's/^ *memory *= *\([0-9]*\).*/\1/p' "$pc/PC.INI")
[ "$bios" = "$memory" ] || exit 6

changed=0
drive=$top
while [ "$drive" -ge 1 ]; do
  set -- F E D C
  shift $((4 - drive))
  printf 'n %sBOOT.SEC\r\nl100 %s 0 1\r\nrcx\r\n200\r\nw\r\nq\r\n' "$1" $((drive + 1)) > GETBOOT.SCR
  run 'DEBUG <GETBOOT.SCR >NUL'
  rm GETBOOT.SCR
  cmp -s -n 512 "${1}BOOT.SEC" "${1}BOOT.CHK" || changed=3
  drive=$((drive - 1))
done
run "$home\\GETPART.EXE >NUL"
cmp -s -n 1024 PART.SEC PART.CHK || changed=4
[ $changed = 0 ] || exit $changed

cmp -s -n 128 "$shell_folder/COMMAND.COM" COMMAND.CHK || changed=1
cmp -s "$shell_folder/COMMAND.COM" COMMAND.CPY || changed=1
cmp -s -n 128 BAITWARD.EXE BAITWARD.CHK || changed=2
cmp -s BAITWARD.EXE BAITWARD.CPY || changed=2
[ $changed = 0 ] || exit $changed

check_bait() {
  slot=0
  for entry in "$name1 $size1" "$name2 $size2" "$name3 $size3" "$name4 $size4" \
               "$name5 $size5"; do
    set -- $entry
    length=$(stat -c %s "$1")
    [ "$length" = "$2" ] || changed=5
    cmp -s -n 32 -i 0:$slot "$1" FILECHK1.CHK || changed=5
    cmp -s -n 32 -i $((length - 32)):$slot "$1" FILECHK2.CHK || changed=5
    cmp -s "$1" "FILEIMG$((slot / 32 + 1)).CHK" || changed=5
    slot=$((slot + 32))
  done
  [ $changed = 0 ] || exit $changed
}

check_bait
for name in "$name1" "$name2" "$name3" "$name4" "$name5"; do
  run "$home\\$name>Nul"
done
check_bait
exit 0
