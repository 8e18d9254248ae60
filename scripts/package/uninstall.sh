#!/usr/bin/env bash
# make uninstall: uninstall.sh MANIFEST removes every file that make install listed in MANIFEST
# (build/native/install_manifest.txt), below DESTDIR when that is set (the manifest holds the
# paths without it), then the folders of this project (share/brovik-sfx, share/doc/brovik-sfx)
# when they are empty. Files already gone are passed over; any other file that cannot be removed
# is named and the status is 1.
set -uo pipefail
MANIFEST="$1"
[ -f "$MANIFEST" ] || { echo "uninstall: $MANIFEST is missing: nothing was installed from this tree" >&2; exit 1; }
status=0
removed=0
while IFS= read -r listed || [ -n "$listed" ]; do  # the last line has no line end
  [ -n "$listed" ] || continue
  file="${DESTDIR:-}$listed"
  if [ -e "$file" ] || [ -L "$file" ]; then
    if rm -f -- "$file"; then echo "uninstall: removed $file"; removed=$((removed + 1)); else status=1; fi
  fi
  case "$file" in
    */share/brovik-sfx/*|*/share/doc/brovik-sfx/*) rmdir -- "$(dirname "$file")" 2>/dev/null || true ;;
  esac
done < "$MANIFEST"
[ "$removed" -gt 0 ] || echo "uninstall: none of the files in $MANIFEST is there${DESTDIR:+ (below $DESTDIR)}"
exit $status
