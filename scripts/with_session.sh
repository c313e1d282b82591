#!/bin/sh
# with_session.sh plain|x11 COMMAND...: runs one test in a private session: its own HOME and XDG folders,
# and for "x11" its own session D-Bus and an Xvfb on a display the server picks (screen size from
# LUMETTO_XVFB_SCREEN, default 1920x1080x24; with LUMETTO_WM=1 also a window manager, openbox); "plain"
# has no session bus (a test that wants one starts its own), so nothing reaches the desktop's bus.
# LUMETTO_XVFB_ARGS adds options to Xvfb (e.g. "-extension Composite" for a server without it).
set -u
mode=$1; shift
if [ -z "${IN_PRIVATE_SESSION:-}" ]; then
  tmp=$(mktemp -d)
  mkdir -m 700 "$tmp/run" "$tmp/config" "$tmp/cache" "$tmp/home" "$tmp/data"
  export IN_PRIVATE_SESSION="$tmp" HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" XDG_CONFIG_HOME="$tmp/config" \
         XDG_CACHE_HOME="$tmp/cache" XDG_DATA_HOME="$tmp/data"
  if [ "$mode" = x11 ]; then
    dbus-run-session -- "$0" "$mode" "$@"
  else
    DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/run/no-bus" "$0" "$mode" "$@"
  fi
  rc=$?; rm -rf "$tmp"; exit $rc
fi
tmp=$IN_PRIVATE_SESSION
if [ "$mode" = x11 ]; then
  # shellcheck disable=SC2086 # the extra options are words
  Xvfb -displayfd 3 -screen 0 "${LUMETTO_XVFB_SCREEN:-1920x1080x24}" -nolisten tcp ${LUMETTO_XVFB_ARGS:-} \
    3>"$tmp/display" >/dev/null 2>&1 &
  xpid=$!
  i=0
  while [ ! -s "$tmp/display" ]; do
    i=$((i+1)); [ $i -gt 200 ] && { echo "Xvfb did not start"; exit 1; }; sleep 0.05
  done
  export DISPLAY=":$(cat "$tmp/display")" QT_QPA_PLATFORM=xcb
  wmpid=
  if [ -n "${LUMETTO_WM:-}" ]; then
    openbox >/dev/null 2>&1 &
    wmpid=$!
    i=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
      i=$((i+1)); [ $i -gt 400 ] && { echo "openbox did not start"; exit 1; }; sleep 0.05
    done
  fi
  "$@"; rc=$?
  [ -n "$wmpid" ] && kill "$wmpid"
  kill "$xpid"; wait "$xpid" 2>/dev/null
  exit $rc
fi
exec "$@"
