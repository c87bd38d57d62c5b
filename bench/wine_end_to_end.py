#!/usr/bin/python3
"""End-to-end cost of the Windows helper's timed commands under Wine, through its pipes, on a
private Xvfb and in a Wine prefix of a scratch folder, against the floor of their fixed pauses.

Usage: wine_end_to_end.py WINDOWS_BUILD [REPEATS]   (WINDOWS_BUILD: build/windows)
"Above pauses" is the median time from writing a request to reading its reply, less the fixed
pauses the command takes by design. Typed text is read back from the probe window's edit
control and must be exactly what was sent. No Windows peer runs under Wine on this machine, so
the pauses are the floor compared with.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from x11_end_to_end import ASCII, OUTSIDE, median_ms, row, units
from xsession import Helper, Lines, Xvfb


class WinePrefix:
    """A Wine prefix booted once in a scratch folder, on the given display."""

    def __init__(self, env):
        self.folder = tempfile.mkdtemp(prefix="input-helper-wine-")
        self.env = dict(env, WINEPREFIX=os.path.join(self.folder, "prefix"), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        self.env.pop("WAYLAND_DISPLAY", None)
        subprocess.run(["wineboot", "--init"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "--wait"], env=self.env)

    def close(self):
        subprocess.run(["wineserver", "--kill"], env=self.env)
        shutil.rmtree(self.folder, ignore_errors=True)


def main():
    build = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    assert units(ASCII) == 160 and units(OUTSIDE) == 160, (units(ASCII), units(OUTSIDE))
    xvfb = Xvfb()
    prefix = WinePrefix(xvfb.env)
    try:
        probe = Lines(["wine", os.path.join(build, "probe_window.exe")], prefix.env)
        assert json.loads(probe.read()) == {"ready": True}
        helper = Helper(["wine", os.path.join(build, "input-helper.exe")], prefix.env)
        where = json.loads(probe.ask("where"))["edit"]
        x, y = (where["left"] + where["right"]) // 2, (where["top"] + where["bottom"]) // 2
        print(f"{repeats} repeats each, medians; Wine on Xvfb {xvfb.display}")
        print(f"| {'command':<47} | pauses | total ms | above ms | above % | text")
        print(f"|{'-' * 49}|--------|-----------|----------|---------|------")

        clicks = []
        for _ in range(repeats):
            probe.ask("focus edit")
            clicks.append(helper.timed({"cmd": "click", "x": x, "y": y, "count": 3}))
            # Apart in time, so that each triple is counted on its own.
            time.sleep(0.6)
        row('helper "click" count 3', 270, clicks)
        drags = [helper.timed({"cmd": "drag", "x": x - 200, "y": y, "x2": x + 200, "y2": y - 40})
                 for _ in range(repeats)]
        row('helper "drag"', 280, drags)

        for name, text in (("ASCII", ASCII), ("outside the BMP and ASCII", OUTSIDE)):
            samples, right = [], 0
            for _ in range(repeats):
                probe.ask("focus edit")
                probe.ask("clear")
                samples.append(helper.timed({"cmd": "type", "text": text}))
                right += json.loads(probe.ask("text"))["text"] == text
            row(f'helper "type" 160 units {name}', 80, samples, f"{right}/{repeats} exact")
        helper.close()
        probe.ask("quit")
        probe.close()
    finally:
        prefix.close()
        xvfb.close()


if __name__ == "__main__":
    main()
