#!/usr/bin/python3
"""End-to-end cost of the helper's commands on a private headless GNOME Shell, through its pipes,
next to the roads other tools take on the same shell in the same run.

Usage: gnome_end_to_end.py HELPER [--compare [NAME=]OTHER]... [REPEATS [APPLICATION...]]
(HELPER: build/input-helper; OTHER: another build's helper, whose text rows are measured in turn
with HELPER's and named NAME; APPLICATION: "GTK 3", "GTK 4", "Qt 5", Firefox, Chromium;
all without)
"Above pauses" is the median time from writing a request to reading its reply, less the fixed
pauses the command takes by design. Typed text is read back from the window and must be exactly
what was sent. "new helper" starts a fresh helper for each sample, whose first text registers its
input-method engine with the shell's IBus; "same helper" types again through one helper.
"portal road" drives the helper where mutter's own interface is not on its bus, through
xdg-desktop-portal and the tests' portal backend, which approves at once and forwards to mutter
(the dialog's wait is the user's and is left out).
The other roads: mutter's remote desktop driven directly with a keysym per character (what the
tools built on it send; no pauses), and wtype, which needs a virtual keyboard mutter does not
offer.
"""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from desktop_table import application_table, f9_by, type_samples  # noqa: E402
from x11_end_to_end import ASCII, OUTSIDE, pointer_rows, row, units  # noqa: E402
from xsession import Helper, Lines  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "tests")
IN_SESSION = os.path.join(TESTS, "gnome", "in_session.sh")
PORTAL_BACKEND = os.path.join(TESTS, "gnome", "portal_backend.py")
TOOLS = os.path.join(TESTS, "gnome", "session_tools.py")
APPLICATIONS = (
    ("GTK 3", os.path.join(TESTS, "wayland", "wayland_probe.py"), {}, "org.example.Bench"),
    ("GTK 4", os.path.join(TESTS, "gnome", "gtk4_probe.py"), {}, "org.example.Bench"),
    ("Qt 5", os.path.join(TESTS, "gnome", "qt_probe.py"), {"QT_IM_MODULE": "ibus"},
     "org.example.Bench"),
    ("Firefox", os.path.join(TESTS, "gnome", "browser_wayland_probe.py"), {}, "firefox-esr"),
    ("Chromium", os.path.join(TESTS, "gnome", "browser_wayland_probe.py"), {}, "chromium"),
)


class GnomeShell:
    """gnome-shell --headless on a session bus, a system bus and a PipeWire of its own."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="input-helper-bench-")
        runtime = os.path.join(self.folder, "runtime")
        home = os.path.join(self.folder, "home")
        os.mkdir(runtime, 0o700)
        os.mkdir(home)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                            "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                            "XDG_STATE_HOME", "SWAYSOCK")}
        env.update(XDG_RUNTIME_DIR=runtime, HOME=home)
        self.process = subprocess.Popen(
            ["setpriv", "--pdeathsig", "TERM", "--", "dbus-run-session", "--", IN_SESSION,
             self.folder, "gnome-shell", "--headless", "--wayland", "--no-x11",
             "--virtual-monitor", "1280x800"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self.env = dict(env, WAYLAND_DISPLAY="wayland-0", GDK_BACKEND="wayland", NO_AT_BRIDGE="1")
        bus_file = os.path.join(self.folder, "session-bus")
        for _ in range(400):
            if os.path.exists(os.path.join(runtime, "wayland-0")) and os.path.exists(bus_file):
                with open(bus_file) as f:
                    self.env["DBUS_SESSION_BUS_ADDRESS"] = f.readline().strip()
                if self.engine() == "xkb:us::eng":
                    break
            time.sleep(0.05)
        else:
            self.close()
            raise RuntimeError("gnome-shell did not start")
        with open(os.path.join(self.folder, "shell-pid")) as f:
            self.shell = int(f.readline())

    def engine(self):
        return subprocess.run(["/usr/bin/python3", TOOLS, "engine"], env=self.env, text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.strip()

    def close(self):
        ibus = []
        for path in glob.glob(os.path.join(self.folder, "home", ".config", "ibus", "bus", "*")):
            with open(path) as f:
                ibus += [int(line.split("=", 1)[1]) for line in f
                         if line.startswith("IBUS_DAEMON_PID=")]
        if getattr(self, "shell", None):
            os.kill(self.shell, 15)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.kill(self.shell, 9)
            self.process.wait()
        for pid in ibus:
            try:
                os.kill(pid, 15)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.folder, ignore_errors=True)


def focus(helper, probe):
    """The shell starts in its overview, which Escape leaves; a window mapped since the last input
    takes the focus once a key comes."""
    helper.timed({"cmd": "key", "keys": "escape"})
    for _ in range(100):
        if probe.active():
            probe.text(f9_by(helper))
            return
    raise RuntimeError("the probe never took the keyboard focus")


class KeysymRoad:
    """mutter's remote desktop driven directly: each character pressed and released as its
    keysym, then one call answered, so that mutter has handled every key before."""

    NAME = "org.gnome.Mutter.RemoteDesktop"

    def __init__(self, address):
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        reply = self.bus.call_sync(self.NAME, "/org/gnome/Mutter/RemoteDesktop", self.NAME,
                                   "CreateSession", None, GLib.VariantType("(o)"),
                                   Gio.DBusCallFlags.NONE, -1, None)
        self.session = reply.unpack()[0]
        self.call("Start")

    def call(self, method, parameters=None):
        return self.bus.call_sync(self.NAME, self.session, self.NAME + ".Session", method,
                                  parameters, None, Gio.DBusCallFlags.NONE, -1, None)

    def type(self, text):
        start = time.perf_counter()
        for c in text:
            point = ord(c)
            keysym = point if 0x20 <= point <= 0x7E else 0x01000000 + point
            for down in (True, False):
                self.bus.call(self.NAME, self.session, self.NAME + ".Session",
                              "NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, down)),
                              None, Gio.DBusCallFlags.NONE, -1, None, None, None)
        # mutter answers in the order it was sent to.
        self.bus.call_sync(self.NAME, self.session, "org.freedesktop.DBus.Properties", "Get",
                           GLib.Variant("(ss)", (self.NAME + ".Session", "SessionId")), None,
                           Gio.DBusCallFlags.NONE, -1, None)
        return time.perf_counter() - start

    def press(self, keysym):
        for down in (True, False):
            self.call("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, down)))

    def close(self):
        self.call("Stop")
        self.bus.close_sync(None)


def wtype_row(text, env, name):
    run = subprocess.run(["wtype", "--", text], env=env, text=True, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    said = run.stderr.strip().splitlines()
    print(f"| {name:<47} | {0:>6} | {'-':>9} | {'-':>8} |       - | exit {run.returncode}: "
          f"{said[0] if said else ''}")


def portal_rows(binary, shell, probe, repeats):
    """The same commands on the portal's road, one helper, its session granted at the prompt."""
    folder = tempfile.mkdtemp(prefix="input-helper-portal-", dir=shell.folder)
    portal = Lines(["/usr/bin/python3", PORTAL_BACKEND, folder], shell.env)
    try:
        bus = json.loads(portal.read())["bus"]
        if not bus:
            print("| portal road: xdg-desktop-portal did not start |")
            return
        env = dict(shell.env, DBUS_SESSION_BUS_ADDRESS=bus,
                   XDG_STATE_HOME=os.path.join(folder, "state"))
        helper = Helper([binary], env)
        helper.ask(json.dumps({"id": 0, "cmd": "promptAccessibility"}))
        focus(helper, probe)
        print(f"| *portal road*{'':<34} |        |           |          |         |")
        pointer_rows(helper, repeats)
        helper.timed({"cmd": "key", "keys": "escape"})
        focus(helper, probe)
        for name, text in (("outside US", OUTSIDE), ("ASCII", ASCII)):
            samples, right = type_samples(helper, probe, text, repeats)
            row(f'helper "type" {name}, portal road', 80, samples, f"{right}/{repeats} exact")
        helper.close()
        print(f"| portal asked the user {portal.ask('asks').strip()} time(s) for the run |")
    finally:
        portal.close()


def text_rows(binaries, shell, probe, repeats):
    """The helper's text rows for each build: a fresh helper's samples taken in turn, so that a
    change in the machine's load meets every build alike; then each build's own helper's."""
    def label(name, index):
        return name if len(binaries) == 1 else f"{name} ({binaries[index][0]})"

    samples = [[] for _ in binaries]
    right = [0 for _ in binaries]
    for _ in range(repeats):
        for index, (_, binary) in enumerate(binaries):
            fresh = Helper([binary], shell.env)
            focus(fresh, probe)
            samples[index].append(fresh.timed({"cmd": "type", "text": OUTSIDE}))
            right[index] += probe.text(f9_by(fresh)) == OUTSIDE
            fresh.close()
    for index in range(len(binaries)):
        row(label('helper "type" outside US, new helper', index), 80, samples[index],
            f"{right[index]}/{repeats} exact")
    # One helper at a time: the helpers' engines share one name on the daemon.
    rows = []
    for index, (_, binary) in enumerate(binaries):
        helper = Helper([binary], shell.env)
        focus(helper, probe)
        for name, text in (("outside US, same helper", OUTSIDE), ("ASCII, same helper", ASCII)):
            rows.append((name, index, *type_samples(helper, probe, text, repeats)))
        helper.close()
    for name, index, samples, right in sorted(rows, key=lambda r: (r[0] != rows[0][0], r[1])):
        row(label(f'helper "type" {name}', index), 80, samples, f"{right}/{repeats} exact")
    engine = shell.engine()
    road = KeysymRoad(shell.env["DBUS_SESSION_BUS_ADDRESS"])
    for name, text in (("outside US", OUTSIDE), ("ASCII", ASCII)):
        samples, right, arrived = [], 0, ""
        for _ in range(repeats):
            samples.append(road.type(text))
            arrived = probe.text(lambda: road.press(0xFFC6))
            right += arrived == text
        row(f"mutter keysyms {name} (no delay)", 0, samples,
            f"{right}/{repeats} exact; last run {len(arrived or '')} characters for"
            f" {len(text)}")
    road.close()
    return engine


def main():
    arguments = sys.argv[1:]
    binaries = [("this build", os.path.abspath(arguments.pop(0)))]
    while arguments and arguments[0] == "--compare":
        arguments.pop(0)
        name, _, other = arguments.pop(0).rpartition("=")
        binaries.append((name or other, os.path.abspath(other)))
    binary = binaries[0][1]
    repeats = int(arguments[0]) if arguments else 10
    assert units(ASCII) == 160 and units(OUTSIDE) == 160
    shell = GnomeShell()
    try:
        version = subprocess.run(["gnome-shell", "--version"], text=True,
                                 stdout=subprocess.PIPE).stdout.strip()
        print(f"{repeats} repeats each, medians; {version} --headless, its IBus; the text outside"
              f" the US layout has {len(set(OUTSIDE))} distinct characters")
        def first_rows(probe):
            wtype_row(OUTSIDE, shell.env, "wtype outside US")
            portal_rows(binary, shell, probe, repeats)

        application_table(APPLICATIONS, shell, binary, repeats, arguments[1:], focus,
                          lambda probe: text_rows(binaries, shell, probe, repeats), first_rows)
    finally:
        shell.close()


if __name__ == "__main__":
    main()
