#!/bin/sh
# Run by dbus-run-session: a headless GNOME Shell on the session bus it made.
#   in_session.sh FOLDER COMMAND...
# Writes the session bus's address to FOLDER/session-bus and the shell's pid to FOLDER/shell-pid,
# then becomes COMMAND. The shell asks the system bus for logind where the system has systemd's
# folders: a system bus of its own (a plain bus, with no logind on it) answers that it has none.
# mutter's screen casts, which its remote-desktop sessions need for absolute pointer motion, are
# PipeWire streams: a PipeWire daemon of the session's own serves them. Both end with the shell.
set -eu
folder=$1
shift
setpriv --pdeathsig TERM -- dbus-daemon --session --nofork --print-address=3 \
  3>"$folder/system-bus" >/dev/null 2>&1 &
for _ in $(seq 100); do
  [ -s "$folder/system-bus" ] && break
  sleep 0.05
done
setpriv --pdeathsig TERM -- pipewire >/dev/null 2>&1 &
DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$folder/system-bus")
export DBUS_SYSTEM_BUS_ADDRESS
printf '%s\n' "$DBUS_SESSION_BUS_ADDRESS" >"$folder/session-bus.new"
mv "$folder/session-bus.new" "$folder/session-bus"
echo $$ >"$folder/shell-pid"
exec "$@"
