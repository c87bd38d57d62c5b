#!/usr/bin/python3
"""Finds how soon a spare keycode may be rebound after its press without a GTK text view reading
the press with the new binding, on a machine loaded with busy processes.

Usage: x11_reuse_age.py PROBE_BINARY [ROUNDS]   (PROBE_BINARY: build/bench/reuse_age_probe)
For each candidate age it types, ROUNDS times, a text of 60 distinct characters outside the
keymap (three times the spare keycodes), so that nearly every character rebinds a keycode, and
counts the rounds whose text arrived wrong.
"""
import os
import subprocess
import sys

from xsession import Helper, Probe, Xvfb

AGES_MS = [int(a) for a in os.environ.get("AGES_MS", "5 10 20 40 60 100 150 200").split()]
TEXT = "".join(chr(c) for c in range(0x4E00, 0x4E00 + 30)) + "".join(
    chr(c) for c in range(0x0410, 0x0410 + 30))


def main():
    binary = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    busy = [subprocess.Popen(["/usr/bin/python3", "-c", "while True: pass"])
            for _ in range(int(os.environ.get("BUSY", (os.cpu_count() or 2) + 2)))]
    xvfb = Xvfb()
    try:
        probe = Probe(xvfb.env)
        print(f"load: {len(busy)} busy processes on {os.cpu_count()} cores; "
              f"{rounds} rounds of {len(TEXT)} distinct characters outside the keymap")
        print(f"{'age ms':>7} {'wrong rounds':>13} {'wrong chars':>12} {'mean s/round':>13}")
        for age in AGES_MS:
            helper = Helper([binary, str(age * 1000)], xvfb.env)
            wrong = chars = 0
            total = 0.0
            for _ in range(rounds):
                total += helper.timed({"cmd": "type", "text": TEXT})
                got = probe.text()
                if got != TEXT:
                    wrong += 1
                    chars += sum(a != b for a, b in zip(got, TEXT)) + abs(len(got) - len(TEXT))
            helper.close()
            print(f"{age:>7} {wrong:>13} {chars:>12} {total / rounds:>13.3f}")
        probe.close()
    finally:
        xvfb.close()
        for process in busy:
            process.kill()
            process.wait()


if __name__ == "__main__":
    main()
