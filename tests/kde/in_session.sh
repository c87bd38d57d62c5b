#!/bin/sh
# Run by dbus-run-session: a headless KWin on the session bus it made, with the session's IBus.
#   in_session.sh FOLDER SOCKET COMMAND...
# Starts an IBus daemon with the US engine, writes the session bus's address to
# FOLDER/session-bus, its own pid (which COMMAND takes over) to FOLDER/kwin-pid and the daemon's
# to FOLDER/ibus-pid, then becomes COMMAND. IBus names its address file after the display its
# clients name: the compositor's socket, known before the compositor listens on it. The daemon
# ends with the compositor.
set -eu
folder=$1
socket=$2
shift 2
WAYLAND_DISPLAY=$socket setpriv --pdeathsig TERM -- ibus-daemon --panel=disable --xim=false \
  >/dev/null 2>&1 &
echo $! >"$folder/ibus-pid"
# The command line's engine switch also runs setxkbmap, which fails without an X display: the
# engine is read back instead.
for _ in $(seq 100); do
  WAYLAND_DISPLAY=$socket ibus engine xkb:us::eng >/dev/null 2>&1 || true
  [ "$(WAYLAND_DISPLAY=$socket ibus engine 2>/dev/null)" = xkb:us::eng ] && break
  sleep 0.05
done
printf '%s\n' "$DBUS_SESSION_BUS_ADDRESS" >"$folder/session-bus.new"
mv "$folder/session-bus.new" "$folder/session-bus"
echo $$ >"$folder/kwin-pid"
exec "$@"
