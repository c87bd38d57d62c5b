#!/usr/bin/python3
"""End-to-end cost of the helper's commands on a private headless KWin, through its pipes, next to
the road other tools take on the same KWin in the same run.

Usage: kde_end_to_end.py HELPER [REPEATS [APPLICATION...]]   (HELPER: build/input-helper;
APPLICATION: "GTK 3", "Qt 5", Firefox, Chromium; all without)
"Above pauses" is the median time from writing a request to reading its reply, less the fixed
pauses the command takes by design. Typed text is read back from the window and must be exactly
what was sent. The helper posts through KWin's fake input (granted by a desktop entry naming it)
and commits what the layout lacks through its own engine on the session's IBus, which reaches a
GTK window through KWin's input method (ibus-wayland) and a Qt window through Qt's IBus input
context; the browsers (Firefox through GTK, Chromium through its own Wayland text input) through
KWin's input method too. "new helper" starts a fresh helper for each sample, whose first text registers its
engine; "same helper" types again through one helper. The other road: wtype, which needs a
virtual keyboard KWin does not offer.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop_table import application_table, f9_by, type_samples  # noqa: E402
from gnome_end_to_end import wtype_row  # noqa: E402
from x11_end_to_end import ASCII, OUTSIDE, row, units  # noqa: E402
from xsession import Helper  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "tests")
IN_SESSION = os.path.join(TESTS, "kde", "in_session.sh")
TOOLS = os.path.join(TESTS, "gnome", "session_tools.py")
SOCKET = "wayland-kde"
APPLICATIONS = (
    ("GTK 3", os.path.join(TESTS, "wayland", "wayland_probe.py"), {}, "org.example.Bench"),
    ("Qt 5", os.path.join(TESTS, "gnome", "qt_probe.py"), {"QT_IM_MODULE": "ibus"},
     "org.example.Bench"),
    ("Firefox", os.path.join(TESTS, "gnome", "browser_wayland_probe.py"), {}, "firefox-esr"),
    ("Chromium", os.path.join(TESTS, "gnome", "browser_wayland_probe.py"), {}, "chromium"),
)


class Kwin:
    """kwin_wayland --virtual on a session bus of its own, with IBus as its input method. A copy
    of the binary runs: the installed one carries a file capability that a container may refuse."""

    def __init__(self, binary):
        self.folder = tempfile.mkdtemp(prefix="input-helper-bench-")
        runtime = os.path.join(self.folder, "runtime")
        home = os.path.join(self.folder, "home")
        applications = os.path.join(self.folder, "share", "applications")
        os.mkdir(runtime, 0o700)
        os.makedirs(os.path.join(home, ".config"))
        os.makedirs(applications)
        with open(os.path.join(applications, "input-helper.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=input-helper\n"
                    f"Exec={binary}\nNoDisplay=true\n"
                    "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n")
        kwin = os.path.join(self.folder, "kwin_wayland")
        shutil.copyfile("/usr/bin/kwin_wayland", kwin)
        os.chmod(kwin, 0o700)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                            "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                            "XDG_STATE_HOME", "SWAYSOCK")}
        env.update(XDG_RUNTIME_DIR=runtime, HOME=home,
                   XDG_DATA_DIRS=os.path.join(self.folder, "share") + ":/usr/share")
        self.process = subprocess.Popen(
            ["setpriv", "--pdeathsig", "TERM", "--", "dbus-run-session", "--", IN_SESSION,
             self.folder, SOCKET, kwin, "--virtual", "--no-lockscreen", "--socket", SOCKET,
             "--width", "1280", "--height", "800", "--inputmethod", "/usr/libexec/ibus-wayland"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self.env = dict(env, WAYLAND_DISPLAY=SOCKET, GDK_BACKEND="wayland",
                        QT_QPA_PLATFORM="wayland", NO_AT_BRIDGE="1")
        bus_file = os.path.join(self.folder, "session-bus")
        for _ in range(400):
            if os.path.exists(os.path.join(runtime, SOCKET)) and os.path.exists(bus_file):
                with open(bus_file) as f:
                    self.env["DBUS_SESSION_BUS_ADDRESS"] = f.readline().strip()
                if self.engine() == "xkb:us::eng":
                    break
            time.sleep(0.05)
        else:
            self.close()
            raise RuntimeError("kwin_wayland did not start")
        with open(os.path.join(self.folder, "kwin-pid")) as f:
            self.kwin = int(f.readline())
        with open(os.path.join(self.folder, "ibus-pid")) as f:
            self.ibus = int(f.readline())
        # KWin starts its input method once it is up.
        time.sleep(0.5)

    def engine(self):
        return subprocess.run(["/usr/bin/python3", TOOLS, "engine"], env=self.env, text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.strip()

    def close(self):
        if getattr(self, "kwin", None):
            os.kill(self.kwin, 15)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.kill(self.kwin, 9)
            self.process.wait()
        if getattr(self, "ibus", None):
            try:
                os.kill(self.ibus, 15)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.folder, ignore_errors=True)


def focus(helper, probe):
    """KWin gives a new window the focus; a click in the middle of the screen, where it places
    the window, gives it back after the pointer rows."""
    for attempt in range(2):
        for _ in range(50):
            if probe.active():
                probe.text(f9_by(helper))
                return
            time.sleep(0.02)
        helper.timed({"cmd": "click", "x": 640, "y": 400})
    raise RuntimeError("the probe never took the keyboard focus")


def text_rows(binary, kwin, probe, repeats):
    samples, right = [], 0
    for _ in range(repeats):
        fresh = Helper([binary], kwin.env)
        focus(fresh, probe)
        samples.append(fresh.timed({"cmd": "type", "text": OUTSIDE}))
        right += probe.text(f9_by(fresh)) == OUTSIDE
        fresh.close()
    row('helper "type" outside US, new helper', 80, samples, f"{right}/{repeats} exact")
    helper = Helper([binary], kwin.env)
    focus(helper, probe)
    for name, text in (("outside US, same helper", OUTSIDE), ("ASCII, same helper", ASCII)):
        samples, right = type_samples(helper, probe, text, repeats)
        row(f'helper "type" {name}', 80, samples, f"{right}/{repeats} exact")
    helper.close()
    return kwin.engine()


def main():
    binary = os.path.abspath(sys.argv[1])
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    assert units(ASCII) == 160 and units(OUTSIDE) == 160
    kwin = Kwin(binary)
    try:
        version = subprocess.run([os.path.join(kwin.folder, "kwin_wayland"), "--version"],
                                 text=True, stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL).stdout.strip()
        print(f"{repeats} repeats each, medians; {version} --virtual, IBus as its input method;"
              f" the text outside the US layout has {len(set(OUTSIDE))} distinct characters")
        application_table(APPLICATIONS, kwin, binary, repeats, sys.argv[3:], focus,
                          lambda probe: text_rows(binary, kwin, probe, repeats),
                          lambda probe: wtype_row(OUTSIDE, kwin.env, "wtype outside US"))
    finally:
        kwin.close()


if __name__ == "__main__":
    main()
