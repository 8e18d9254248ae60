#!/usr/bin/env bash
# One Wine session around a command (the Makefile runs ctest this way):
#   tests/win32/wine-session.sh COMMAND [ARGS...]
# Starts a private Xvfb when there is no display, creates the prefix if needed, keeps one
# wineserver running (wineserver -p) so that every later wine start takes milliseconds, runs the
# command, then stops the wineserver and the Xvfb (unless another session or run still uses
# them: the last user stops them). Exits with the command's status.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

sfx_join
trap sfx_leave EXIT
trap 'exit 143' INT TERM
sfx_use_display
sfx_ensure_prefix
wineserver -p 8>&-
# Start Wine's own services (services.exe, rpcss.exe, ...) now, with no pipes to inherit: started
# by the first test instead, they would hold its output pipe open for the rest of the session,
# and CTest would wait for that pipe until the test's timeout.
wine cmd /c exit </dev/null >/dev/null 2>&1 8>&-
"$@" 8>&-
