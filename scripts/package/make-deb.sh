#!/usr/bin/env bash
# make-deb.sh OUT VERSION: OUT/brovik-sfx_VERSION_ARCH.deb from the install rules of build/native
# (cmake --install, prefix /usr, stripped), with what a Debian package carries besides: the manual
# page compressed, copyright, changelog.gz, the lintian override for the built-in zlib, md5sums and
# a control file whose Depends line dpkg-shlibdeps computes. SOURCE_DATE_EPOCH must be set (build.sh sets it); every file gets that
# time, root as owner (dpkg-deb --root-owner-group) and mode 0755 or 0644.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
HERE="$ROOT/scripts/package"
OUT="$1"
VERSION="$2"
PACKAGE=brovik-sfx
ARCH="$(dpkg --print-architecture)"
: "${SOURCE_DATE_EPOCH:?set SOURCE_DATE_EPOCH (scripts/package/build.sh does)}"

# The layout dpkg-shlibdeps expects: debian/control of a source package, the files in debian/PACKAGE.
WORK="$OUT/deb-work"
STAGE="$WORK/debian/$PACKAGE"
rm -rf "$WORK"
mkdir -p "$STAGE"
umask 022

DESTDIR="$STAGE" cmake --install "$ROOT/build/native" --component mksfx --prefix /usr --strip >/dev/null
# cmake's --strip leaves the compiler's notes (.comment), which Debian packages drop.
objcopy --remove-section=.comment "$STAGE/usr/bin/mksfx"
DOC="$STAGE/usr/share/doc/$PACKAGE"
gzip -9n "$STAGE/usr/share/man/man1/mksfx.1"
install -D -m 0644 "$HERE/lintian-overrides" "$STAGE/usr/share/lintian/overrides/$PACKAGE"
cp "$HERE/copyright" "$DOC/copyright"
MAINTAINER="$(sed -n 's/^Maintainer: //p' "$HERE/control.in")"
{
  printf '%s (%s) unstable; urgency=medium\n\n' "$PACKAGE" "$VERSION"
  printf '  * mksfx %s; what changed is in the history of the sources.\n\n' "$VERSION"
  printf ' -- %s  %s\n' "$MAINTAINER" "$(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n > "$DOC/changelog.gz"

mkdir -p "$STAGE/DEBIAN"  # also how dpkg-shlibdeps finds the package's root
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$PACKAGE" "$PACKAGE" > "$WORK/debian/control"
DEPENDS="$(cd "$WORK" && dpkg-shlibdeps -O "debian/$PACKAGE/usr/bin/mksfx" | sed -n 's/^shlibs:Depends=//p')"
[ -n "$DEPENDS" ] || { echo "make-deb: dpkg-shlibdeps found no dependencies of mksfx" >&2; exit 1; }

find "$STAGE" -type d -exec chmod 0755 {} +
find "$STAGE" -type f -exec chmod 0644 {} +
chmod 0755 "$STAGE/usr/bin/mksfx"

# Installed-Size as dpkg-gencontrol counts it: KiB per file, rounded up, and 1 per folder.
SIZE="$(find "$STAGE" -mindepth 1 -path "$STAGE/DEBIAN" -prune -o \( -type f -printf '%s\n' -o -printf '0\n' \) |
        awk '{ total += ($1 == 0) ? 1 : int(($1 + 1023) / 1024) } END { print total }')"

(cd "$STAGE" && find usr -type f | LC_ALL=C sort | xargs md5sum) > "$STAGE/DEBIAN/md5sums"
sed -e "s/@VERSION@/$VERSION/" -e "s/@ARCH@/$ARCH/" -e "s/@SIZE@/$SIZE/" -e "s/@DEPENDS@/$DEPENDS/" \
    "$HERE/control.in" > "$STAGE/DEBIAN/control"
chmod 0644 "$STAGE/DEBIAN/md5sums" "$STAGE/DEBIAN/control"
chmod 0755 "$STAGE/DEBIAN"
find "$STAGE" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

DEB="$OUT/${PACKAGE}_${VERSION}_${ARCH}.deb"
rm -f "$DEB"
dpkg-deb --root-owner-group -Zxz --build "$STAGE" "$DEB" >/dev/null
echo "package: $DEB"
