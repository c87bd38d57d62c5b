#!/usr/bin/env python3
"""Resident memory around single large lines: idle, peak while the line is handled, and after.

usage: memory_bench.py HELPER

Each line goes to a fresh helper after one ping; "after" is read once 100 more pings are
answered and 2 s have passed.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from helper_pipes import Lines, feed, memory, start  # noqa: E402

PING = b'{"id":1,"cmd":"ping"}\n'
PONG = b'{"id":1,"ok":true,"version":1}\n'
MIB = 1 << 20

LINES = [
    ('a 64 MiB "id"', b'{"cmd":"ping","id":"' + b"x" * (64 * MIB) + b'"}\n', True),
    ("a 20 MB line nested ten million levels deep",
     b'{"cmd":"ping","id":' + b"[" * 10_000_000 + b"]" * 10_000_000 + b"}\n", True),
    ("the same depth in objects",
     b'{"cmd":"ping","id":' + b'{"":' * 5_000_000 + b"0" + b"}" * 5_000_000 + b"}\n", True),
    ("100 MB of spaces", b" " * 100_000_000 + b"\n", False),
]


def measure(helper, line, answered):
    process = start(helper)
    replies = Lines(process)
    process.stdin.write(PING)
    assert replies.next() == PONG
    idle, _ = memory(process.pid)
    writer = feed(process, line + PING, close=False)
    if answered:
        assert replies.next().startswith(b"{")
    assert replies.next() == PONG
    writer.join()
    for _ in range(100):
        process.stdin.write(PING)
        assert replies.next() == PONG
    time.sleep(2)
    after, peak = memory(process.pid)
    process.stdin.close()
    process.wait()
    return idle, peak, after


def main():
    helper = sys.argv[1]
    print("| line | bytes | idle MiB | peak MiB | after MiB | peak above idle, bytes per input byte |")
    print("|---|---|---|---|---|---|")
    for name, line, answered in LINES:
        idle, peak, after = measure(helper, line, answered)
        per_byte = (peak - idle) * MIB / len(line)
        print(f"| {name} | {len(line):,} | {idle:.1f} | {peak:.1f} | {after:.1f} | {per_byte:.1f} |")


if __name__ == "__main__":
    main()
