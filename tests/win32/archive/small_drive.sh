#!/bin/sh
# small_drive.sh up|down FOLDER LETTER: a file system of 256 KiB mounted on FOLDER and mapped as
# drive LETTER: of the Wine prefix ($WINEPREFIX), for the tests of a drive that fills up.
# Where the machine refuses the mount (no privilege, no tmpfs), "up" writes the reason to
# FOLDER.refused and succeeds all the same: the tests read it and skip, saying why.
set -u
action=$1 folder=$2 letter=$3
link="${WINEPREFIX:-}/dosdevices/$letter:"
case "$action" in
up)
  rm -f "$folder.refused"
  mkdir -p "$folder"
  if mountpoint -q "$folder" || why=$(mount -t tmpfs -o size=256k,mode=0777 sfx-small-drive "$folder" 2>&1); then
    [ -n "${WINEPREFIX:-}" ] && ln -sfn "$folder" "$link"
  else
    printf 'the machine refused the mount of a 256 KiB tmpfs: %s\n' "$why" > "$folder.refused"
  fi
  exit 0 ;;
down)
  [ -n "${WINEPREFIX:-}" ] && [ -L "$link" ] && rm -f "$link"
  if mountpoint -q "$folder"; then umount "$folder"; fi
  exit 0 ;;
esac
echo "usage: small_drive.sh up|down FOLDER LETTER" >&2
exit 2
