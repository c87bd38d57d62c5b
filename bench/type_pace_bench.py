#!/usr/bin/python3
"""The pace of typing against the time the clients allow it: for each text, the helper's time from
request to reply into a GTK text view on a private Xvfb, its cost per UTF-16 unit outside ASCII,
and the clients' time limit for the same request (without the margin) beside it.

Usage: type_pace_bench.py HELPER [REPEATS]   (HELPER: build/input-helper)
Times are medians of REPEATS rounds (default 3).
"""
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "clients",
                                "python", "src"))
from input_helper._protocol import helper_duration  # noqa: E402
from xsession import Helper, Probe, Xvfb  # noqa: E402

TEXTS = {
    "ASCII, 4000": "The quick brown fox jumps over the lazy dog. " * 89,
    "Latin accents, 2000": "é" * 2000,
    "Cyrillic, 2000": ("Привет мир " * 182)[:2000],
    "CJK distinct, 2000": "".join(chr(0x4E00 + i) for i in range(2000)),
    "emoji, 500": "".join(chr(0x1F600 + i % 80) for i in range(500)),
}


def outside_units(text):
    return sum(2 if ord(c) > 0xFFFF else 1 for c in text if ord(c) > 0x7F)


def main():
    helper_path = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    xvfb = Xvfb()
    try:
        probe = Probe(xvfb.env)
        helper = Helper([helper_path], xvfb.env)
        print(f"{'text':<22}{'median s':>10}{'ms/unit outside':>17}{'limit s':>9}{'limit/real':>12}")
        for name, text in TEXTS.items():
            times = []
            for _ in range(repeats):
                times.append(helper.timed({"cmd": "type", "text": text}))
                # Reading the text view empties it for the next round.
                assert probe.text() == text, name
            real = statistics.median(times)
            outside = outside_units(text)
            per_unit = f"{1000 * real / outside:.2f}" if outside else "-"
            limit = helper_duration({"cmd": "type", "text": text})
            print(f"{name:<22}{real:>10.2f}{per_unit:>17}{limit:>9.2f}{limit / real:>12.1f}")
        helper.close()
        probe.close()
    finally:
        xvfb.close()


if __name__ == "__main__":
    main()
