#!/usr/bin/python3
"""End-to-end cost of the helper's commands on a private Xvfb, through its pipes, next to
xdotool doing the same on the same server.

Usage: x11_end_to_end.py HELPER [REPEATS]   (HELPER: build/input-helper)
"Above pauses" is the median time from writing a request to reading its reply, less the fixed
pauses the command takes by design. Typed text is read back from a GTK text view and must be
exactly what was sent.
"""
import statistics
import subprocess
import sys
import time

from xsession import Helper, Probe, Xvfb

ASCII = ("The quick brown fox jumps over the lazy dog; 0123456789 ~!@#$%^&*()_+-=[]{}|:'\",.<>/?"
         * 2)[:160]
# Cyrillic, CJK and emoji: 160 UTF-16 units, none of them on the default keymap.
OUTSIDE = ("Съешь же ещё этих мягких французских булок" + "日本語の文章を正しく入力できるか確かめる"
           "中文输入测试一二三四五六七八九十" + "😀😃😄😁😆😅😂🤣😊😇🙂🙃😉😌😍🥰😘"
           "🐶🐱🐭🐹🐰🦊🐻🐼🐨🐯🦁🐮🐷🐸🐵🐔🐧🐦🐤🐺🐗🐴🦄🐝")


def units(text):
    return len(text.encode("utf-16-le")) // 2


def median_ms(samples):
    return statistics.median(samples) * 1000


def row(name, pauses_ms, samples, note=""):
    total = median_ms(samples)
    above = total - pauses_ms
    share = f"{100 * above / pauses_ms:6.2f} %" if pauses_ms else "      -"
    print(f"| {name:<47} | {pauses_ms:>6.0f} | {total:>9.1f} | {above:>8.1f} | {share} | {note}")


def pointer_rows(helper, repeats):
    """The rows of a triple click and a drag."""
    # Clicks far apart in time, so that GTK counts each triple on its own.
    clicks = []
    for _ in range(repeats):
        clicks.append(helper.timed({"cmd": "click", "x": 100, "y": 100, "count": 3}))
        time.sleep(0.5)
    row('helper "click" count 3', 270, clicks)
    drags = [helper.timed({"cmd": "drag", "x": 50, "y": 50, "x2": 450, "y2": 150})
             for _ in range(repeats)]
    row('helper "drag"', 280, drags)


def timed_command(argv, env):
    start = time.perf_counter()
    subprocess.run(argv, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    binary = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    assert units(ASCII) == 160 and units(OUTSIDE) == 160, (units(ASCII), units(OUTSIDE))
    xvfb = Xvfb()
    try:
        probe = Probe(xvfb.env)
        helper = Helper([binary], xvfb.env)
        print(f"{repeats} repeats each, medians; Xvfb {xvfb.display}; the text outside the keymap"
              f" has {len(set(OUTSIDE))} distinct characters")
        print(f"| {'command':<47} | pauses | total ms | above ms | above % | text")
        print(f"|{'-' * 49}|--------|-----------|----------|---------|------")

        pointer_rows(helper, repeats)
        # The text view takes the focus back after the clicks.
        helper.timed({"cmd": "click", "x": 300, "y": 300})
        probe.text()

        for name, text in (("ASCII", ASCII), ("outside the keymap", OUTSIDE)):
            samples, right = [], 0
            for _ in range(repeats):
                samples.append(helper.timed({"cmd": "type", "text": text}))
                right += probe.text() == text
            row(f'helper "type" 160 units {name}', 80, samples, f"{right}/{repeats} exact")
        helper.close()

        for name, text in (("ASCII", ASCII), ("outside the keymap", OUTSIDE)):
            samples, right = [], 0
            for _ in range(repeats):
                samples.append(timed_command(["xdotool", "type", "--", text], xvfb.env))
                right += probe.text() == text
            row(f"xdotool type {name} (default delay)", 0, samples, f"{right}/{repeats} exact")
        samples = []
        for _ in range(repeats):
            samples.append(timed_command(["xdotool", "click", "--repeat", "3", "1"], xvfb.env))
            time.sleep(0.5)
        row("xdotool click --repeat 3 1", 0, samples)
        probe.close()
    finally:
        xvfb.close()


if __name__ == "__main__":
    main()
