#!/usr/bin/env python3
"""The request path against the pipe floor: the helper and a line-echo C program, through pipes.

usage: request_path_bench.py HELPER FLOOR [ROUNDS]

Pipelined pings (a million written at once, every reply read), pipelined mixed requests, and a
one-at-a-time ping round trip; the helper and the floor interleaved round by round, medians.
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from helper_pipes import Lines, feed, start  # noqa: E402

PINGS = 1_000_000
MIXED = 200_000
ROUND_TRIPS = 20_000


def pipelined(program, data, expected):
    """Seconds from the first byte written to the last reply read; checks every byte."""
    process = start(program)
    begin = time.perf_counter()
    writer = feed(process, data)
    got = bytearray()
    while chunk := os.read(process.stdout.fileno(), 1 << 20):
        got += chunk
    elapsed = time.perf_counter() - begin
    writer.join()
    process.wait()
    if expected is not None and bytes(got) != expected:
        sys.exit(f"{program}: the replies differ from the expected ones")
    return elapsed


def round_trip(program):
    """Median microseconds for one ping written and its reply read."""
    process = start(program)
    request = b'{"id":1,"cmd":"ping"}\n'
    write, read = process.stdin.fileno(), process.stdout.fileno()
    times = []
    for _ in range(ROUND_TRIPS):
        begin = time.perf_counter_ns()
        os.write(write, request)
        reply = os.read(read, 4096)
        times.append(time.perf_counter_ns() - begin)
        assert reply.endswith(b"\n")
    process.stdin.close()
    process.wait()
    return statistics.median(times) / 1000


def mixed_requests():
    """Pings, trust queries, unknown commands and "resolve" lookups in turn, with their replies
    as the helper gives them without a display."""
    kinds = [
        (b'{"id":%d,"cmd":"ping"}\n', b'{"id":%d,"ok":true,"version":1}\n'),
        (b'{"id":%d,"cmd":"perms"}\n', b'{"accessibility":false,"id":%d,"ok":true}\n'),
        (b'{"id":%d,"cmd":"nope","x":1.5}\n', b'{"error":"unknown command","id":%d,"ok":false}\n'),
        (b'{"id":%d,"cmd":"resolve","name":"no such application"}\n',
         b'{"app":{},"found":false,"id":%d,"ok":true}\n'),
    ]
    requests, replies = [], []
    for i in range(MIXED):
        request, reply = kinds[i % len(kinds)]
        requests.append(request % i)
        replies.append(reply % i)
    return b"".join(requests), b"".join(replies)


def main():
    helper, floor = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    pings = b'{"id":1,"cmd":"ping"}\n' * PINGS
    ping_replies = b'{"id":1,"ok":true,"version":1}\n' * PINGS
    mixed, mixed_replies = mixed_requests()
    figures = {name: [] for name in ("ph", "pf", "mh", "mf", "rh", "rf")}
    for _ in range(rounds):
        figures["ph"].append(PINGS / pipelined(helper, pings, ping_replies))
        figures["pf"].append(PINGS / pipelined(floor, pings, ping_replies))
        figures["mh"].append(MIXED / pipelined(helper, mixed, mixed_replies))
        # The floor answers every line alike; only its rate counts here.
        figures["mf"].append(MIXED / pipelined(floor, mixed, None))
        figures["rh"].append(round_trip(helper))
        figures["rf"].append(round_trip(floor))
    m = {name: statistics.median(values) for name, values in figures.items()}
    print(f"| figure ({rounds} rounds, medians) | helper | floor | helper / floor |")
    print("|---|---|---|---|")
    print(f"| pipelined pings, replies per second | {m['ph']:,.0f} | {m['pf']:,.0f} "
          f"| {m['ph'] / m['pf']:.2f} |")
    print(f"| pipelined mixed requests, replies per second | {m['mh']:,.0f} | {m['mf']:,.0f} "
          f"| {m['mh'] / m['mf']:.2f} |")
    print(f"| ping round trip, µs | {m['rh']:.2f} | {m['rf']:.2f} | {m['rh'] / m['rf']:.2f} |")


if __name__ == "__main__":
    main()
