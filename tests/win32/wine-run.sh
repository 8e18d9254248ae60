#!/usr/bin/env bash
# Runs a Windows program under Wine for the tests (the CMAKE_CROSSCOMPILING_EMULATOR of the win32
# tree, also used by the end-to-end scripts): wine-run.sh PROGRAM.exe [ARGS...]
#
# Private prefix (build/wineprefix, created on first use), no Wine debug output, and a display:
# $DISPLAY when set (wine-session.sh sets it), else a private Xvfb. Safe to call from several
# tests at once; outside a session the last run to end stops the wineserver and the Xvfb.
# Exits with the program's status.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

sfx_enter
# Inside a session the services run already; outside one this run may be the first.
[ -n "${SFX_WINE_SESSION:-}" ] || sfx_start_services
wine "$@" 8>&-
