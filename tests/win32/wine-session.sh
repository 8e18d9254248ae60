#!/usr/bin/env bash
# One Wine session around a command (the Makefile runs ctest this way):
#   tests/win32/wine-session.sh COMMAND [ARGS...]
# Starts a private Xvfb when there is no display, creates the prefix if needed, keeps one
# wineserver running (wineserver -p) so that every later wine start takes milliseconds, runs the
# command, then stops the wineserver and the Xvfb (unless another session or run still uses
# them: the last user stops them). Exits with the command's status.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

sfx_enter
wineserver -p 8>&-
# Wine's own services start now, with no pipes to inherit (see sfx_start_services).
sfx_start_services
export SFX_WINE_SESSION=1
"$@" 8>&-
