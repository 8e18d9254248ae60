#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian machine; does nothing when all is there.
#   install-deps.sh          what the build and the tests need
#   install-deps.sh --bench  that, and what only the extraction benchmark needs (makensis)
set -euo pipefail

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

packages=(cmake make g++ g++-mingw-w64-i686 wine wine32:i386 xvfb zlib1g-dev libgtest-dev googletest
          libbenchmark-dev libdeflate-dev clang libclang-rt-14-dev zip unzip p7zip-full imagemagick
          x11-utils binutils-mingw-w64-i686 python3
          # mksfx: zlib for mksfx.exe; signing and resource readers for its tests
          libz-mingw-w64-dev osslsigncode openssl icoutils python3-pefile
          # the manual page's checks, and make package / package-check (dpkg-shlibdeps, lintian)
          man-db groff-base mandoc dpkg-dev lintian)
# Only the benchmark builds an NSIS installer; the tests (and CI) do without it.
case "${1:-}" in
  "") ;;
  --bench) packages+=(nsis) ;;
  *) echo "usage: install-deps.sh [--bench]" >&2; exit 1 ;;
esac
for p in "${packages[@]}"; do have_pkg "$p" || need+=("$p"); done
[ ${#need[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${need[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
