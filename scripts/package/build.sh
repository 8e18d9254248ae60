#!/usr/bin/env bash
# make package: the Debian package of the native mksfx and the Windows zip, written to OUT
# (default build/package):
#   brovik-sfx_VERSION_ARCH.deb       mksfx under /usr with its stub, manual page and documents
#   brovik-sfx-VERSION-win32.zip      mksfx.exe, sfxstub.exe, README.txt and mksfx.txt in one folder
# Needs build/native and build/win32 (make win32). VERSION is MKSFX_VERSION of builder/CMakeLists.txt.
# The same commit gives the same bytes: every time in both packages is SOURCE_DATE_EPOCH, which
# defaults to the time of the commit (outside git, of the newest source file); owners, modes and
# the order of the files are fixed.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
OUT="${1:-$ROOT/build/package}"
fail() { echo "package: $*" >&2; exit 1; }

VERSION="$(sed -n 's/^set(MKSFX_VERSION \([^) ]*\))$/\1/p' "$ROOT/builder/CMakeLists.txt")"
[ -n "$VERSION" ] || fail "no set(MKSFX_VERSION ...) line in builder/CMakeLists.txt"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || true)"
fi
if [ -z "$SOURCE_DATE_EPOCH" ]; then
  SOURCE_DATE_EPOCH="$(find "$ROOT" \( -path "$ROOT/build" -o -path "$ROOT/.git" \) -prune -o -type f -printf '%T@\n' |
                       sort -n | tail -n 1 | cut -d. -f1)"
fi
case "$SOURCE_DATE_EPOCH" in ''|*[!0-9]*) fail "SOURCE_DATE_EPOCH '$SOURCE_DATE_EPOCH' is not a number of seconds";; esac
export SOURCE_DATE_EPOCH

for needed in "$ROOT/build/native/mksfx" "$ROOT/build/win32/sfxstub.exe" "$ROOT/build/win32/mksfx.exe"; do
  [ -f "$needed" ] || fail "$needed is missing; run make win32 first"
done
mkdir -p "$OUT"
"$ROOT/scripts/package/make-deb.sh" "$OUT" "$VERSION"
python3 "$ROOT/scripts/package/make-win-zip.py" "$OUT" "$VERSION"
