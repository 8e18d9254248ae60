#!/usr/bin/env bash
# make demo: makes a self-extractor from a small sample folder and runs it under Wine.
#
#   scripts/demo.sh           unzip in auto mode into build/demo/out and compare with unzip's result
#   GUI=1 scripts/demo.sh     show the dialog on the display ($DISPLAY) and let you use it
#
# Needs build/native/mksfx and build/win32/sfxstub.exe (make win32 builds both).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DEMO="$ROOT/build/demo"
MKSFX="$ROOT/build/native/mksfx"
STUB="$ROOT/build/win32/sfxstub.exe"
DRIVER="$ROOT/build/win32/tests/win32/ui/uidriver.exe"
WINE_RUN="$ROOT/tests/win32/wine-run.sh"

say() { echo "demo: $*"; }
fail() { echo "demo: $*" >&2; exit 1; }
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }

for needed in "$MKSFX" "$STUB"; do
  [ -e "$needed" ] || fail "$needed is missing; run make win32 first"
done

# The sample: a few texts, a binary file, a folder in a folder and an empty folder, with fixed
# times so that every run makes the same archive.
make_sample() {
  local sample="$DEMO/sample"
  rm -rf "$sample"
  mkdir -p "$sample/docs/notes" "$sample/data" "$sample/empty folder"
  printf 'Brovik Self-Extractor demo\r\n\r\nEverything in this folder came out of sample-setup.exe.\r\n' \
    > "$sample/README.txt"
  for i in $(seq 1 400); do echo "Line $i of the guide: unzip, check, repeat."; done > "$sample/docs/guide.txt"
  printf 'A note in a folder in a folder.\n' > "$sample/docs/notes/note.txt"
  for i in $(seq 0 255); do printf "\\x$(printf %02x "$i")"; done > "$sample/data/bytes.bin"
  : > "$sample/data/empty.dat"
  find "$sample" -exec touch -d '2024-05-17 10:30:00' {} +
}

# Equal when both trees hold the same names and contents, and each file the same time (to the
# minute; the stub stamps files, not folders).
same_tree() {
  local names='%P %y\n' files='%P %s %TY-%Tm-%Td %TH:%TM\n'
  diff <(cd "$1" && find . -mindepth 1 -printf "$names" | sort) \
       <(cd "$2" && find . -mindepth 1 -printf "$names" | sort) >/dev/null &&
    diff <(cd "$1" && find . -type f -printf "$files" | sort) \
         <(cd "$2" && find . -type f -printf "$files" | sort) >/dev/null &&
    diff -r "$1" "$2" >/dev/null
}

mkdir -p "$DEMO"
make_sample
# Straight from the folder: mksfx packs it (DIR/. puts its contents at the top).
"$MKSFX" "$DEMO/sample/." -o "$DEMO/sample-setup.exe" --stub "$STUB" \
  --folder 'C:\Brovik Demo' --caption 'Brovik Self-Extractor demo' \
  --info 'A demo self-extractor made by scripts/demo.sh from build/demo/sample.' >/dev/null
say "made $DEMO/sample-setup.exe ($(stat -c %s "$DEMO/sample-setup.exe") bytes, stub $(stat -c %s "$STUB")) from $DEMO/sample"
"$MKSFX" --check "$DEMO/sample-setup.exe" --quiet || fail "mksfx --check finds a fault in sample-setup.exe"

if [ "${GUI:-}" = 1 ]; then
  [ -n "${DISPLAY:-}" ] || fail "GUI=1 needs a display (DISPLAY is not set)"
  say "showing the dialog on $DISPLAY; unzip wherever you like, then press Close"
  "$WINE_RUN" "$DEMO/sample-setup.exe"
  exit 0
fi

# Auto mode, watched by uidriver (the tests' scripted person): a message box would be a fault
# and ends the run, instead of waiting for a person who is not there.
[ -e "$DRIVER" ] || fail "$DRIVER is missing; run make win32 first"
rm -rf "$DEMO/out" "$DEMO/out.unzip"
say "running sample-setup.exe -auto into $DEMO/out under Wine"
if ! printf 'launch %s -auto "%s"\nexit\n' "$(winpath "$DEMO/sample-setup.exe")" "$(winpath "$DEMO/out")" |
     "$WINE_RUN" "$DRIVER" > "$DEMO/run.log" 2>&1; then
  cat "$DEMO/run.log" >&2
  fail "the self-extractor did not finish cleanly"
fi
unzip -q "$DEMO/sample-setup.exe" -d "$DEMO/out.unzip"
same_tree "$DEMO/out" "$DEMO/out.unzip" || fail "build/demo/out differs from what unzip makes of sample-setup.exe"
same_tree "$DEMO/out" "$DEMO/sample" || fail "build/demo/out differs from build/demo/sample"
say "ok: $(find "$DEMO/out" -type f | wc -l) files and $(find "$DEMO/out" -mindepth 1 -type d | wc -l) folders in build/demo/out, the same as unzip's (names, contents, times)"
