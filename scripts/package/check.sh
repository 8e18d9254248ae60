#!/usr/bin/env bash
# make package-check (CI): check.sh OUT checks the packages that build.sh wrote to OUT as a user
# would meet them. Run inside tests/win32/wine-session.sh (the Makefile does).
#   1. A second build.sh run gives the same bytes (the packing is reproducible).
#   2. The .deb, installed with dpkg into a throw-away root: its mksfx names no path of this
#      checkout (it cannot fall back to the build trees), says that it uses the installed stub,
#      makes a self-extractor from a folder that --check accepts, byte for byte the one the build
#      tree's mksfx makes; without the installed stub it refuses, naming where it looked. Purged,
#      it leaves no file behind.
#   3. make install into a DESTDIR, then make uninstall, leaves no file; lintian (when installed)
#      finds no error in the .deb.
#   4. The zip holds exactly the listed files, and its mksfx.exe under Wine, finding the stub
#      beside itself, writes the same bytes as the native tool.
# Prints dpkg-deb -I and -c, the zip's listing and lintian's output on the way; status 1 on a fault.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
OUT="$(cd "${1:-$ROOT/build/package}" && pwd)"
VERSION="$(sed -n 's/^set(MKSFX_VERSION \([^) ]*\))$/\1/p' "$ROOT/builder/CMakeLists.txt")"
DEB="$OUT/brovik-sfx_${VERSION}_$(dpkg --print-architecture).deb"
ZIP="$OUT/brovik-sfx-${VERSION}-win32.zip"
TRY="$OUT/try"
faults=0
say() { echo "package-check: $*"; }
fault() { echo "package-check: FAULT: $*" >&2; faults=$((faults + 1)); }
for f in "$DEB" "$ZIP"; do [ -f "$f" ] || { fault "$f is missing; run make package"; exit 1; }; done
rm -rf "$TRY"
mkdir -p "$TRY"

# The same commit, and so the same SOURCE_DATE_EPOCH: the same bytes.
"$ROOT/scripts/package/build.sh" "$TRY/again" >/dev/null
for f in "$DEB" "$ZIP"; do
  cmp -s "$f" "$TRY/again/$(basename "$f")" && say "built twice, same bytes: $(basename "$f")" ||
    fault "a second build of $(basename "$f") differs"
done

echo "== dpkg-deb -I $(basename "$DEB")"; dpkg-deb -I "$DEB"
echo "== dpkg-deb -c $(basename "$DEB")"; dpkg-deb -c "$DEB"

# A fixture folder and the self-extractor the build tree's mksfx makes from it.
FIXTURE="$TRY/fixture/App"
mkdir -p "$FIXTURE/docs" "$FIXTURE/empty"
printf 'Installed from a package.\r\n' > "$FIXTURE/README.txt"
seq 1 3000 > "$FIXTURE/docs/numbers.txt"
head -c 4096 /dev/zero > "$FIXTURE/zeros.bin"
find "$FIXTURE" -exec touch -d '2025-03-01 12:00:00' {} +
export SOURCE_DATE_EPOCH=1740830400
OPTIONS=(--folder 'C:\App' --caption 'App setup' --quiet)
(cd "$TRY/fixture" && "$ROOT/build/native/mksfx" App -o "$TRY/expected.exe" --stub "$ROOT/build/win32/sfxstub.exe" "${OPTIONS[@]}")

# Installed with dpkg into a root of its own. Its database knows no other package, so the
# dependencies (libc6, libstdc++6: those of the host, which runs the program) are not checked there.
ROOTFS="$TRY/root"
mkdir -p "$ROOTFS/var/lib/dpkg/info" "$ROOTFS/var/lib/dpkg/updates" "$ROOTFS/var/lib/dpkg/triggers"
: > "$ROOTFS/var/lib/dpkg/status"
DPKG=(dpkg --root="$ROOTFS" --log=/dev/null --force-not-root --force-script-chrootless --force-bad-path --force-depends)
"${DPKG[@]}" -i "$DEB" > "$TRY/dpkg-install.log" 2>&1 || { cat "$TRY/dpkg-install.log"; fault "dpkg -i failed"; }
INSTALLED="$ROOTFS/usr/bin/mksfx"
[ -x "$INSTALLED" ] || fault "dpkg installed no usr/bin/mksfx"
if grep -q -F -e "$ROOT" "$INSTALLED"; then fault "the installed mksfx holds the path $ROOT"; fi
VERSION_TEXT="$("$INSTALLED" --version)"
echo "== installed mksfx --version"; echo "$VERSION_TEXT"
[ "$(echo "$VERSION_TEXT" | head -n 1 | cut -d' ' -f1-2)" = "mksfx $VERSION" ] || fault "--version does not say mksfx $VERSION"
echo "$VERSION_TEXT" | grep -q -x -F "default stub: $ROOTFS/usr/share/brovik-sfx/sfxstub.exe" ||
  fault "the installed mksfx does not use the installed stub"
(cd "$TRY/fixture" && "$INSTALLED" App -o "$TRY/installed.exe" "${OPTIONS[@]}") || fault "the installed mksfx failed"
"$INSTALLED" --check "$TRY/installed.exe" --quiet || fault "mksfx --check refuses what the installed mksfx made"
cmp -s "$TRY/expected.exe" "$TRY/installed.exe" && say "the installed mksfx made the same bytes as the build tree's" ||
  fault "the installed mksfx made other bytes than the build tree's"
unzip -tq "$TRY/installed.exe" >/dev/null || fault "unzip -t refuses what the installed mksfx made"
MAN_TEXT="$(MANWIDTH=80 man -l "$ROOTFS/usr/share/man/man1/mksfx.1.gz" 2>&1)"
echo "$MAN_TEXT" | tr -s ' ' | grep -q "mksfx - make self-extracting Windows programs" || fault "man -l does not render the installed page"

# Without its stub, the installed mksfx must refuse, not find one in a build tree.
BARE="$TRY/bare"
mkdir -p "$BARE/bin"
cp "$INSTALLED" "$BARE/bin/mksfx"
set +e
REFUSAL="$(cd "$TRY/fixture" && "$BARE/bin/mksfx" App -o "$TRY/bare.exe" 2>&1)"
STATUS=$?
set -e
echo "== without its stub: status $STATUS"; echo "$REFUSAL"
[ "$STATUS" -eq 1 ] && echo "$REFUSAL" | grep -q -F "no stub found (looked for $BARE/share/brovik-sfx/sfxstub.exe" ||
  fault "without its stub the installed mksfx did not refuse with the places it looked"
[ ! -e "$TRY/bare.exe" ] || fault "without its stub the installed mksfx wrote a file"

"${DPKG[@]}" --purge brovik-sfx > "$TRY/dpkg-purge.log" 2>&1 || { cat "$TRY/dpkg-purge.log"; fault "dpkg --purge failed"; }
LEFT="$(cd "$ROOTFS" && find . -mindepth 1 -not -path './var/lib/dpkg*' -not -type d)"
[ -z "$LEFT" ] && say "purged: no file left" || fault "purged, files are left: $LEFT"
LEFT_DIRS="$(cd "$ROOTFS" && find . -mindepth 1 -type d -not -path './var*' | head)"
[ -z "$LEFT_DIRS" ] || fault "purged, folders are left: $LEFT_DIRS"

# make install into a DESTDIR with another PREFIX, then make uninstall: the installed mksfx uses the
# installed stub, and no file is left. The build tree's own install record is kept aside meanwhile.
MANIFEST="$ROOT/build/native/install_manifest.txt"
[ ! -f "$MANIFEST" ] || mv "$MANIFEST" "$TRY/install_manifest.kept"
STAGED="$TRY/destdir"
make -s -C "$ROOT" install DESTDIR="$STAGED" PREFIX=/opt/brovik >/dev/null
STAGED_LINE="$("$STAGED/opt/brovik/bin/mksfx" --version | sed -n 's/^default stub: //p')"
[ "$STAGED_LINE" = "$STAGED/opt/brovik/share/brovik-sfx/sfxstub.exe" ] || fault "after make install mksfx uses $STAGED_LINE"
MANWIDTH=80 man -l "$STAGED/opt/brovik/share/man/man1/mksfx.1" 2>&1 | grep -q "^SYNOPSIS" || fault "make install put no readable page"
make -s -C "$ROOT" uninstall DESTDIR="$STAGED" >/dev/null
LEFT="$(find "$STAGED" -not -type d)"
[ -z "$LEFT" ] && say "make install, then make uninstall: no file left" || fault "make uninstall left: $LEFT"
rm -f "$MANIFEST"
[ ! -f "$TRY/install_manifest.kept" ] || mv "$TRY/install_manifest.kept" "$MANIFEST"

if command -v lintian >/dev/null; then
  echo "== lintian $(basename "$DEB")"
  # Overridden tags are shown (O:) with the reason, but only an E: line is a fault.
  LINT="$(lintian --allow-root --fail-on none --display-level '>=pedantic' --show-overrides "$DEB" 2>&1)" ||
    fault "lintian did not run: $LINT"
  echo "${LINT:-(no tags)}"
  ! echo "$LINT" | grep -q '^E:' || fault "lintian finds an error"
else
  say "lintian is not installed; the package is not linted"
fi

echo "== unzip -Z1 $(basename "$ZIP")"
LISTED="$(unzip -Z1 "$ZIP")"
echo "$LISTED"
WANTED="$(cd "$ROOT/scripts/package" && python3 -c "import importlib.util as u
s = u.spec_from_file_location('z', 'make-win-zip.py'); m = u.module_from_spec(s); s.loader.exec_module(m)
print('\n'.join('brovik-sfx-$VERSION/' + n for n in m.ZIP_CONTENTS))")"
[ "$LISTED" = "$WANTED" ] || fault "the zip holds other files than the list in make-win-zip.py"
unzip -q "$ZIP" -d "$TRY/win"
WINDIR="$TRY/win/brovik-sfx-$VERSION"
cmp -s "$WINDIR/sfxstub.exe" "$ROOT/build/win32/sfxstub.exe" || fault "the zip's sfxstub.exe is not the built stub"
WINE_RUN="$ROOT/tests/win32/wine-run.sh"
WIN_VERSION="$("$WINE_RUN" "$WINDIR/mksfx.exe" --version | tr -d '\r')"
echo "== mksfx.exe --version (Wine)"; echo "$WIN_VERSION"
echo "$WIN_VERSION" | grep -q -i "^default stub: .*\\\\brovik-sfx-$VERSION\\\\sfxstub.exe$" || fault "the zip's mksfx.exe does not use the stub beside it"
(cd "$TRY/fixture" && "$WINE_RUN" "$WINDIR/mksfx.exe" App -o windows.exe "${OPTIONS[@]}") || fault "the zip's mksfx.exe failed"
cmp -s "$TRY/installed.exe" "$TRY/fixture/windows.exe" && say "the zip's mksfx.exe made the same bytes as the native tool" ||
  fault "the zip's mksfx.exe made other bytes than the native tool"

[ "$faults" -eq 0 ] || { say "$faults fault(s)"; exit 1; }
say "both packages hold"
