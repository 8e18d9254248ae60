# Shared by wine-run.sh and wine-session.sh (sourced, not run): the private prefix, the display,
# the one-time creation of the prefix, and the clean-up by the last user.
#
#   SFX_WINEPREFIX   prefix to use (default: <repo>/build/wineprefix)
#   SFX_XVFB_DISPLAY display of the private Xvfb used when DISPLAY is not set (default: a number
#                    from 100 to 599 derived from the prefix's path, so that checkouts and
#                    prefixes side by side do not share one)
#
# Users: every wine-run.sh and wine-session.sh holds a shared lock on $SFX_LOCKS/users (fd 8)
# while it runs. The last one to leave (the one that then gets the lock exclusively) stops the
# wineserver and the private Xvfb, so nothing is left running and no user stops what another
# still needs. No process started here may inherit a lock's descriptor (8>&- 9>&-), or the
# lock would live as long as that process.

SFX_TESTS_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SFX_REPO="$(cd "$SFX_TESTS_DIR/../.." && pwd)"
export WINEPREFIX="${SFX_WINEPREFIX:-$SFX_REPO/build/wineprefix}"
export WINEARCH=win32
export WINEDEBUG=-all
SFX_XVFB_DISPLAY="${SFX_XVFB_DISPLAY:-:$((100 + $(printf '%s' "$WINEPREFIX" | cksum | cut -d' ' -f1) % 500))}"
SFX_LOCKS="$WINEPREFIX.run"
mkdir -p "$SFX_LOCKS"

sfx_join() {
  exec 8>>"$SFX_LOCKS/users"
  flock -s -w 300 8 || { echo "wine-env: waited too long for the Wine clean-up" >&2; exit 1; }
}

sfx_leave() {
  flock -u 8
  if flock -n -x 8; then
    wineserver -k >/dev/null 2>&1
    if [ -f "$SFX_LOCKS/xvfb.pid" ]; then
      kill "$(cat "$SFX_LOCKS/xvfb.pid")" 2>/dev/null
      rm -f "$SFX_LOCKS/xvfb.pid"
    fi
  fi
  exec 8>&-
}

# Starts Wine's background services (services.exe, rpcss, ...) from a process without output.
# They live as long as the wineserver and keep the standard handles of the process that
# started them: started by a test program, they would hold its output pipe open, and CTest
# would wait for that pipe long after the program has ended.
sfx_start_services() {
  wine cmd /c exit </dev/null >/dev/null 2>&1 8>&- 9>&-
}

sfx_display_alive() {
  xdpyinfo -display "$SFX_XVFB_DISPLAY" >/dev/null 2>&1
}

# Sets DISPLAY: the caller's, else the private Xvfb, started here when it is not running.
sfx_use_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  (
    flock -x -w 60 9 || exit 1
    sfx_display_alive && exit 0
    setsid Xvfb "$SFX_XVFB_DISPLAY" -screen 0 1024x768x24 -nolisten tcp \
      </dev/null >/dev/null 2>&1 8>&- 9>&- &
    echo $! >"$SFX_LOCKS/xvfb.pid"
    for _ in $(seq 100); do
      sfx_display_alive && exit 0
      sleep 0.05
    done
    exit 1
  ) 9>>"$SFX_LOCKS/xvfb-start" || { echo "wine-env: no Xvfb on $SFX_XVFB_DISPLAY" >&2; exit 1; }
  export DISPLAY="$SFX_XVFB_DISPLAY"
}

# Creates and boots the prefix on first use, and applies the test settings once (again when
# SFX_PREFIX_SETTINGS changes). Several tests may get here at once: one does the work, the others
# wait for it under the lock.
SFX_PREFIX_SETTINGS=3
sfx_ensure_prefix() {
  [ "$(cat "$WINEPREFIX/.sfx-ready" 2>/dev/null)" = "$SFX_PREFIX_SETTINGS" ] && return 0
  (
    flock -x -w 300 9 || exit 1
    [ "$(cat "$WINEPREFIX/.sfx-ready" 2>/dev/null)" = "$SFX_PREFIX_SETTINGS" ] && exit 0
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      # No Mono or Gecko installer dialog while the prefix is made.
      WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 8>&- 9>&-
    fi
    # A crashing test program must end, not wait for someone to close Wine's crash dialog.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      >/dev/null 2>&1 8>&- 9>&-
    # No sound: every message box beeps, and without a sound device each beep waits seconds.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d '' /f >/dev/null 2>&1 8>&- 9>&-
    # Windows not managed by a window manager: the Xvfb has none, and Wine would wait two
    # seconds for one at every window that closes.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 8>&- 9>&-
    echo "$SFX_PREFIX_SETTINGS" >"$WINEPREFIX/.sfx-ready"
  ) 9>>"$SFX_LOCKS/prefix" || { echo "wine-env: could not prepare $WINEPREFIX" >&2; exit 1; }
}

# What every user does first: join the users, leave on exit, have a display and a prefix.
sfx_enter() {
  sfx_join
  trap sfx_leave EXIT
  trap 'exit 143' INT TERM
  sfx_use_display
  sfx_ensure_prefix
}
