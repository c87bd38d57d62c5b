#!/usr/bin/env python3
"""A million requests and malformed lines through the pipes, every reply checked in order,
resident memory sampled every 100,000 lines.

usage: soak_bench.py HELPER [LINES]

Only requests that do not pause (no pointer or keyboard command that is performed), so the run
measures the request path; malformed lines get no reply and must not disturb the order.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from helper_pipes import Lines, feed, memory, start  # noqa: E402

SAMPLE = 100_000

# (request, its reply or None) with %d for a number that makes every line its own.
KINDS = [
    (b'{"id":%d,"cmd":"ping"}', b'{"id":%d,"ok":true,"version":1}'),
    (b'{"cmd":"perms","id":%d}', b'{"accessibility":false,"id":%d,"ok":true}'),
    (b'{"id":"a/%d","cmd":"secureFocus"}', b'{"id":"a\\/%d","ok":true,"secure":false}'),
    (b'{"id":[%d,{"b":1,"a":[]}],"cmd":"Ping"}', b'{"error":"unknown command","id":[%d,{"a":[],"b":1}],"ok":false}'),
    (b'{"id":%d.5,"cmd":"key","keys":"cmd+nosuchkey"}', b'{"error":"unknown key combination","id":%d.5,"ok":false}'),
    (b'{"id":%d,"cmd":"frontmost","x":"1"}', b'{"app":{},"id":%d,"ok":true}'),
    (b'{"id":"\\u00e9%d","cmd":"promptAccessibility"}', '{"accessibility":false,"id":"\u00e9%d","ok":true}'.encode()),
    (b'{"id":%d,"cmd":"ping",}', None),
    (b'[{"id":%d,"cmd":"ping"}]', None),
    (b'{"id":%d,"cmd":"ping","t":"\xc3("}', None),
    (b'{"id":%d,"cmd":"ping"} trailing', None),
    (b'   %d   ', None),
]


def main():
    helper = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    requests, replies = [], []
    for i in range(count):
        request, reply = KINDS[i % len(KINDS)]
        requests.append(request % i + (b"\r\n" if i % 7 == 0 else b"\n"))
        replies.append(None if reply is None else reply % i + b"\n")
    process = start(helper)
    lines = Lines(process)
    begin = time.perf_counter()
    # Input stays open until every reply is checked, so that the helper is there to be sampled.
    writer = feed(process, b"".join(requests), close=False)
    samples = []
    answered = 0
    for i, want in enumerate(replies):
        if want is not None:
            got = lines.next()
            if got != want:
                sys.exit(f"line {i}: got {got!r}, want {want!r}")
            answered += 1
        if (i + 1) % SAMPLE == 0:
            rss, peak = memory(process.pid)
            samples.append((i + 1, rss, peak))
    elapsed = time.perf_counter() - begin
    writer.join()
    process.stdin.close()
    rest = lines.next()
    status = process.wait()
    if rest is not None or status != 0:
        sys.exit(f"after the last reply: {rest!r}, exit status {status}")
    print(f"{count:,} lines, {answered:,} replies, all in order, in {elapsed:.1f} s "
          f"({count / elapsed:,.0f} lines per second)")
    print("| lines read | resident MiB | peak MiB |")
    print("|---|---|---|")
    for lines_read, rss, peak in samples:
        print(f"| {lines_read:,} | {rss:.1f} | {peak:.1f} |")


if __name__ == "__main__":
    main()
