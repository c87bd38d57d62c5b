#!/usr/bin/python3
"""Typing on a shared X display: the long mixed text into Qt 5 beside GTK, 160 units outside the
keymap into GTK beside a fixed floor, and two helpers typing at once beside each one alone.

Usage: x11_shared_bench.py HELPER [REPEATS] [STOPS]
  (HELPER: build/input-helper; REPEATS default 5; STOPS default 1500)
Times are medians from writing a request to reading its reply, on a private Xvfb, once without a
window manager (as the tests run) and once with openbox (as a desktop runs). Every run starts
with the spare keycodes given back. A run counts as exact when the application received exactly
the text; with two helpers typing into one GTK text view, each helper's characters are picked out
of what arrived and must be its text, in its order. Last, a helper typing without end is stopped
(SIGSTOP) STOPS times at random moments: a stop froze the display when a round trip of another
connection did not come back within 500 ms while the helper was stopped (inside a server grab);
a stop outside a grab lets that round trip answer at once, so the long wait only tells load apart.
"""
import json
import os
import random
import signal
import statistics
import subprocess
import sys
import threading
import time

from Xlib import display as xdisplay

from x11_end_to_end import OUTSIDE, units
from xsession import HERE, Helper, Lines, Probe, Xvfb

QT_PROBE = HERE + "/../tests/x11/qt_probe.py"

# The typing tests' texts but the control characters, over and over, cut to 500 characters.
TEXTS = [
    "Hello, World! 0123456789 ~`@#$%^&*()_+-={}[]|\\:;\"'<>?,./",
    "déjà vu Ñ ß ÿ ¿¡ «» µ\u00a0æ",
    "Съешь же ещё этих мягких французских булок, да выпей чаю",
    "日本語のテキスト 中文 한국어",
    "abcdefghijklmno\U0001F600 ok \U0001F44D\U0001F3FD\U0001F1EB\U0001F1F7",
    "e\u0301 a\u0308 n\u0303 \u0939\u093f\u0928\u094d\u0926\u0940",
]


def mixed_text(length=500):
    text = ""
    while len(text) < length:
        for t in TEXTS:
            text += t[:length - len(text)]
            if len(text) < length:
                text += " "
    return text


MIXED = mixed_text()


def letters_of(n):
    """Helper n's characters, none on the keymap and none another helper types."""
    bmp = [chr(c) for c in range((0x0410, 0x10D0)[n], (0x0410, 0x10D0)[n] + 40)]
    bmp += [chr(c) for c in range(0x4E00 + 500 * n, 0x4E00 + 500 * n + 40)]
    emoji = [chr(c) for c in range((0x1F600, 0x1F400)[n], (0x1F600, 0x1F400)[n] + 40)]
    return bmp, emoji


def text_of(n):
    """160 UTF-16 units of helper n's characters, in an order that is not the alphabet's."""
    bmp, emoji = letters_of(n)
    letters = bmp + emoji
    text, i = "", 0
    while units(text) < 160:
        c = letters[(i * 37) % len(letters)]
        if units(text + c) <= 160:
            text += c
        i += 1
    return text


def picked_out(arrived, n):
    bmp, emoji = letters_of(n)
    mine = set(bmp + emoji)
    return "".join(c for c in arrived if c in mine)


class Qt(Lines):
    def __init__(self, env):
        super().__init__(["/usr/bin/python3", QT_PROBE], env)
        assert json.loads(self.read()) == "ready"

    def text(self):
        return json.loads(self.ask("text"))


def ms(samples):
    return statistics.median(samples) * 1000


def rest():
    # Longer than the reuse age and the idle give-back, so that the next run starts afresh.
    time.sleep(0.4)


def typed(helper, app, text, repeats):
    samples, right = [], 0
    for _ in range(repeats):
        samples.append(helper.timed({"cmd": "type", "text": text}))
        right += app.text() == text
        rest()
    return ms(samples), right


def at_once(helpers, texts):
    """Each helper's time when all type their texts at the same moment."""
    times = [0.0] * len(helpers)
    start = threading.Barrier(len(helpers))

    def run(i):
        start.wait()
        times[i] = helpers[i].timed({"cmd": "type", "text": texts[i]})

    threads = [threading.Thread(target=run, args=(i,)) for i in range(len(helpers))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return times


def frozen_stops(binary, env, display_name, stops):
    """How many of the random stops of a typing helper froze the display."""
    gtk = Probe(env)
    helper = Helper([binary], env)
    other = xdisplay.Display(display_name)
    done = threading.Event()

    def type_on():
        line = json.dumps({"id": 1, "cmd": "type", "text": OUTSIDE}, ensure_ascii=False)
        while not done.is_set():
            helper.ask(line)
            gtk.text()

    typing = threading.Thread(target=type_on)
    typing.start()
    time.sleep(0.3)
    frozen = 0
    for _ in range(stops):
        time.sleep(random.uniform(0.0, 0.03))
        os.kill(helper.process.pid, signal.SIGSTOP)
        answered = threading.Event()

        def round_trip():
            other.get_input_focus()
            answered.set()

        asking = threading.Thread(target=round_trip)
        asking.start()
        frozen += not answered.wait(0.5)
        os.kill(helper.process.pid, signal.SIGCONT)
        asking.join()
    done.set()
    typing.join()
    other.close()
    helper.close()
    gtk.close()
    return frozen


def session_rows(binary, repeats, window_manager, stops):
    xvfb = Xvfb()
    wm = None
    if window_manager:
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=xvfb.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        time.sleep(0.5)
    rows = []
    try:
        env = xvfb.env
        # The mixed text into Qt 5 and into GTK, each window alone on the display with the focus.
        qt = Qt(env)
        helper = Helper([binary], env)
        qt_ms, qt_right = typed(helper, qt, MIXED, repeats)
        helper.close()
        qt.close()
        gtk = Probe(env)
        helper = Helper([binary], env)
        gtk_ms, gtk_right = typed(helper, gtk, MIXED, repeats)
        outside_ms, outside_right = typed(helper, gtk, OUTSIDE, repeats)
        helper.close()
        rows.append((f"{len(MIXED)}-character mixed text into Qt 5", f"{qt_ms:.0f}",
                     f"{qt_right}/{repeats}", f"<= 1.5 x GTK ({1.5 * gtk_ms:.0f})",
                     f"{qt_ms / gtk_ms:.2f} x", qt_ms <= 1.5 * gtk_ms))
        rows.append((f"{len(MIXED)}-character mixed text into GTK", f"{gtk_ms:.0f}",
                     f"{gtk_right}/{repeats}", "(the peer)", "-", None))
        rows.append(("160 units outside the keymap into GTK", f"{outside_ms:.0f}",
                     f"{outside_right}/{repeats}", "<= 250", f"{outside_ms / 250:.2f} x",
                     outside_ms <= 250))

        # Two helpers: each alone, then both at once, into the one GTK text view.
        helpers = [Helper([binary], env), Helper([binary], env)]
        texts = [text_of(0), text_of(1)]
        alone = [[], []]
        together = [[], []]
        right_alone, right_together = 0, 0
        for _ in range(repeats):
            for i in range(2):
                alone[i].append(helpers[i].timed({"cmd": "type", "text": texts[i]}))
                right_alone += gtk.text() == texts[i]
                rest()
            times = at_once(helpers, texts)
            arrived = gtk.text()
            right_together += all(picked_out(arrived, i) == texts[i] for i in range(2)) and \
                len(arrived) == sum(len(t) for t in texts)
            for i in range(2):
                together[i].append(times[i])
            rest()
        for helper in helpers:
            helper.close()
        gtk.close()
        for i in range(2):
            a, t = ms(alone[i]), ms(together[i])
            rows.append((f"helper {i + 1}, 160 units outside the keymap, alone", f"{a:.0f}",
                         f"{right_alone}/{2 * repeats}", "(the peer)", "-", None))
            rows.append((f"helper {i + 1}, the same with the other typing at once", f"{t:.0f}",
                         f"{right_together}/{repeats}", f"<= 2 x alone ({2 * a:.0f})",
                         f"{t / a:.2f} x", t <= 2 * a))
        if stops:
            frozen = frozen_stops(binary, env, xvfb.display, stops)
            rows.append(("random stops of a typing helper that froze the display", str(frozen),
                         f"of {stops}", "0", "-", frozen == 0))
    finally:
        if wm:
            wm.kill()
            wm.wait()
        xvfb.close()
    return rows


def main():
    binary = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    stops = int(sys.argv[3]) if len(sys.argv) > 3 else 1500
    assert units(OUTSIDE) == 160 and all(units(text_of(n)) == 160 for n in range(2))
    print(f"{repeats} runs each, medians in ms, from writing the request to reading the reply")
    for window_manager in (False, True):
        print(f"\nXvfb {'with openbox' if window_manager else 'without a window manager'}")
        print("| typing | ms | exact | limit | ratio | within |")
        print("|---|---|---|---|---|---|")
        for row in session_rows(binary, repeats, window_manager, stops):
            *cells, within = row
            mark = "" if within is None else ("yes" if within else "NO")
            print("| " + " | ".join(cells) + f" | {mark} |", flush=True)


if __name__ == "__main__":
    main()
