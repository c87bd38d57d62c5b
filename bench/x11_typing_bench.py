#!/usr/bin/python3
"""Typing text outside the keymap: time, steady rate and exactness in the applications people use,
beside xdotool on the same texts, on a private Xvfb with openbox.

Usage: x11_typing_bench.py HELPER [REPEATS] [BUSY]   (HELPER: build/input-helper)
Times are medians from writing a request to reading its reply (xdotool: its whole run). The
garbled rounds type the text outside the keymap REPEATS times into a GTK text view, xterm,
Chromium and Firefox ESR while BUSY processes (default 15) keep every core busy; a round is
garbled when the application did not receive exactly the text.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

from x11_end_to_end import ASCII, OUTSIDE, units
from xsession import HERE, Helper, Lines, Probe, Xvfb

BROWSER_PROBE = os.path.join(HERE, "..", "tests", "x11", "browser_probe.py")
# 400 distinct CJK ideographs: every character a new binding.
DISTINCT = "".join(chr(c) for c in range(0x4E00, 0x4E00 + 400))


class Xterm:
    """xterm running cat in raw mode, appending what it reads to a file."""

    def __init__(self, env):
        self.path = tempfile.mktemp(prefix="xterm-typed-")
        open(self.path, "w").close()
        self.process = subprocess.Popen(
            ["xterm", "-u8", "-e", "sh", "-c", f"stty raw -echo; exec cat >> {self.path}"],
            env=dict(env, LANG="C.UTF-8"), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.5)
        subprocess.run(["xdotool", "search", "--sync", "--pid", str(self.process.pid),
                        "windowactivate", "--sync"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30)

    def text(self, expected):
        # A terminal has no way to say it has caught up: wait until the text is complete or has
        # stopped growing for a second.
        last, since = None, time.monotonic()
        while True:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                got = f.read()
            if got == expected:
                break
            if got != last:
                last, since = got, time.monotonic()
            elif time.monotonic() - since > 1.0:
                break
            time.sleep(0.02)
        open(self.path, "w").close()
        return got

    def close(self):
        self.process.kill()
        self.process.wait()
        os.unlink(self.path)


class Browser(Lines):
    def __init__(self, name, env):
        super().__init__(["/usr/bin/python3", BROWSER_PROBE, name], env)
        assert json.loads(self.read()) == "ready"

    def text(self, _expected=None):
        return json.loads(self.ask("text"))


class Gtk(Probe):
    def text(self, _expected=None):
        return super().text()


def ms(samples):
    return statistics.median(samples) * 1000


def xdotool(text, env):
    start = time.perf_counter()
    subprocess.run(["xdotool", "type", "--", text], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def timed_rows(app, binary, env, repeats):
    helper = Helper([binary], env)
    rows = []
    for name, text, pauses in (("160 units outside the keymap (101 distinct)", OUTSIDE, 80),
                               ("160 ASCII units", ASCII, 80),
                               (f"{len(DISTINCT)} distinct CJK characters", DISTINCT,
                                8 * units(DISTINCT) / 16)):
        for tool in ("helper", "xdotool"):
            samples, right = [], 0
            for _ in range(repeats):
                if tool == "helper":
                    samples.append(helper.timed({"cmd": "type", "text": text}))
                    # Longer than the reuse age, so that each run starts with the keycodes given back.
                    time.sleep(0.3)
                else:
                    samples.append(xdotool(text, env))
                right += app.text() == text
            total = ms(samples)
            over = f"{100 * (total - pauses) / pauses:.1f} %" if tool == "helper" else "-"
            rate = f"{len(text) / (total / 1000):.0f}/s"
            rows.append((f"{tool} \"type\" {name}", f"{total:.1f}", over, rate,
                         f"{right}/{repeats}"))
    helper.close()
    return rows


class Session:
    """A private Xvfb with openbox, so that each application is the only window and has the focus."""

    def __init__(self):
        self.xvfb = Xvfb()
        self.env = self.xvfb.env
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        time.sleep(0.5)

    def close(self):
        self.wm.kill()
        self.wm.wait()
        self.xvfb.close()


def garbled_rows(binary, repeats):
    for name, start in (("GTK", Gtk), ("xterm", Xterm),
                        ("Chromium", lambda env: Browser("chromium", env)),
                        ("Firefox ESR", lambda env: Browser("firefox-esr", env))):
        session = Session()
        env = session.env
        app = start(env)
        helper = Helper([binary], env)
        wrong = {"helper": 0, "xdotool": 0}
        for _ in range(repeats):
            helper.timed({"cmd": "type", "text": OUTSIDE})
            wrong["helper"] += app.text(OUTSIDE) != OUTSIDE
        helper.close()
        for _ in range(repeats):
            xdotool(OUTSIDE, env)
            wrong["xdotool"] += app.text(OUTSIDE) != OUTSIDE
        app.close()
        session.close()
        yield name, wrong["helper"], wrong["xdotool"]


def main():
    binary = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    busy_count = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    xvfb = Xvfb()
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=xvfb.env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    try:
        print(f"{repeats} repeats each, medians; Xvfb {xvfb.display} with openbox; a GTK text view"
              " reads the text back")
        print("| command | total ms | above pauses | characters/s | exact |")
        print("|---|---|---|---|---|")
        gtk = Gtk(xvfb.env)
        if os.environ.get("TIMED", "1") == "1":
            for row in timed_rows(gtk, binary, xvfb.env, repeats):
                print("| " + " | ".join(str(c) for c in row) + " |", flush=True)
        gtk.close()
        busy = [subprocess.Popen(["/usr/bin/python3", "-c", "while True: pass"])
                for _ in range(busy_count)]
        try:
            print(f"\ngarbled rounds of {repeats}, 160 units outside the keymap, {busy_count} busy"
                  f" processes on {os.cpu_count()} cores")
            print("| application | helper | xdotool |")
            print("|---|---|---|")
            for row in garbled_rows(binary, repeats):
                print("| " + " | ".join(str(c) for c in row) + " |", flush=True)
        finally:
            for process in busy:
                process.kill()
                process.wait()
    finally:
        wm.kill()
        wm.wait()
        xvfb.close()


if __name__ == "__main__":
    main()
