"""What both clients share: finding the helper, writing a request line, reading a reply line,
and how long the helper itself takes over a command."""
from __future__ import annotations

import itertools
import json
import math
import os
import shutil
from pathlib import Path
from typing import Any, Callable, Mapping, Optional

from ._suggest import suggest_combination
from .errors import CommandError, HelperExitedError
from .records import to_app

EXECUTABLE = "input-helper.exe" if os.name == "nt" else "input-helper"
LAUNCH_WAIT = 10.0
# Each character outside the keyboard's layout is typed through a spare key bound for it, and a
# binding waits for the focused application to have handled the key's last press. Measured
# (bench/type_pace_bench.py, a GTK text view on Xvfb): 5.3 ms per UTF-16 unit for CJK with every
# character a new binding, 2.7 for emoji, about 0.6 for accented Latin and Cyrillic. The limit
# allows 12 ms a unit, a little over twice the slowest; the margin comes on top.
OUTSIDE_KEYMAP_UNIT = 0.012
# How long a helper that did not answer in time has to end after SIGTERM before it is killed.
TERMINATION_GRACE = 2.0
# Where a wheel made for this platform puts the helper.
PACKAGED = Path(__file__).parent / "bin" / EXECUTABLE


def locate_helper(env: Mapping[str, str]) -> str:
    """INPUT_HELPER_PATH, then the helper inside this package (in a wheel made for this
    platform), then the PATH, as this process's environment has them. HelperExitedError names
    every place searched when there is none."""
    if env.get("INPUT_HELPER_PATH"):
        return env["INPUT_HELPER_PATH"]
    if os.access(PACKAGED, os.X_OK):
        return str(PACKAGED)
    search = env.get("PATH", "")
    found = shutil.which(EXECUTABLE, path=search)
    if found:
        return found
    raise HelperExitedError(
        f"no {EXECUTABLE} found; looked at INPUT_HELPER_PATH (not set), {PACKAGED}, "
        f"the PATH ({search or 'empty'})"
    )


class Options:
    """What a client starts the helper with.

    path: the executable; otherwise INPUT_HELPER_PATH, the helper inside this package, then the
        PATH (the variables as this process has them, not as env sets them).
    env: the helper's environment (DISPLAY on X11, say); this process's own by default.
    restart: start a new helper for the next call when the one running has exited.
    margin: seconds a reply may take beyond the helper's own pauses and waits, counted from when
        the helper takes the call up (when it has answered every call sent before).
    trace: hears every line sent to the helper and every line read from it, as
        trace("sent" or "received", line) without the line feed; the blocking client calls it
        from its reader thread for what it reads.
    """

    def __init__(
        self,
        path: Optional[str] = None,
        *,
        env: Optional[Mapping[str, str]] = None,
        restart: bool = False,
        margin: float = 5.0,
        trace: Optional[Callable[[str, str], None]] = None,
    ) -> None:
        self.env = env
        self.trace = trace or (lambda _direction, _line: None)
        self.path = path or locate_helper(os.environ)
        self.restart = restart
        self.margin = margin
        self.ids = itertools.count(1)


def clicks_of(count: float) -> int:
    n = math.trunc(count)
    return 1 if n < 2 else 3 if n > 3 else n


def utf16_units(text: str) -> bytes:
    return text.encode("utf-16-le", "surrogatepass")


def chunk_ends(units: bytes) -> list:
    """Where the helper cuts UTF-16 units (little-endian bytes) into chunks: every 16 units, or 15
    where the 16th would be the first half of a surrogate pair, which then starts the next chunk.
    Each chunk's end, in bytes."""
    ends = []
    start = 0
    while start < len(units):
        end = min(start + 32, len(units))
        if end - start > 2 and end < len(units) and 0xD8 <= units[end - 1] <= 0xDB:
            end -= 2
        ends.append(end)
        start = end
    return ends



def units_outside_ascii(text: str) -> int:
    """The UTF-16 units outside ASCII: what the keymap may lack."""
    if text.isascii():
        return 0
    return sum(2 if ord(c) > 0xFFFF else 1 for c in text if ord(c) > 0x7F)


def helper_duration(request: Mapping[str, Any]) -> float:
    """Seconds of fixed pauses (or of the launch wait) the helper spends on this request."""
    cmd = request.get("cmd")
    if cmd == "click":
        count = request.get("count", 1)
        return 0.030 + 0.080 * clicks_of(count if isinstance(count, (int, float)) else 1)
    if cmd == "drag":
        return 0.040 + 20 * 0.012
    if cmd == "scroll":
        return 0.030
    if cmd == "type":
        text = request.get("text", "")
        text = text if isinstance(text, str) else ""
        chunks = len(chunk_ends(utf16_units(text)))
        return 0.008 * chunks + OUTSIDE_KEYMAP_UNIT * units_outside_ascii(text)
    if cmd == "key":
        return 0.020
    if cmd == "open":
        return LAUNCH_WAIT
    return 0.0


def encode(request: Mapping[str, Any]) -> bytes:
    """The request as one line. The helper drops a line it cannot read and never answers it, so
    what JSON cannot carry faithfully is refused here instead of waiting for a reply that cannot
    come: NaN and infinities (ValueError), integers beyond a double's range (ValueError), and
    lone surrogates (ValueError)."""
    fields = {key: value for key, value in request.items() if value is not None}
    for key, value in fields.items():
        if isinstance(value, int) and not isinstance(value, bool):
            try:
                float(value)
            except OverflowError:
                raise ValueError(f'"{key}" lies beyond the range of a double') from None
    text = json.dumps(fields, ensure_ascii=False, allow_nan=False, separators=(",", ":"))
    try:
        return text.encode("utf-8") + b"\n"
    except UnicodeEncodeError:
        raise ValueError("the request holds a lone surrogate, which UTF-8 cannot carry") from None


def decode(line: bytes) -> Optional[dict]:
    """A reply object with an integer id, or None for anything else."""
    try:
        reply = json.loads(line)
    except ValueError:
        return None
    if not isinstance(reply, dict) or type(reply.get("id")) is not int:
        return None
    return reply


def outcome(request: Mapping[str, Any], reply: dict) -> dict:
    """The reply itself for a success; CommandError for "ok" false, with the nearest valid
    combination for one the helper did not know."""
    if reply.get("ok") is True:
        return reply
    error = str(reply.get("error", ""))
    keys = request.get("keys")
    suggestion = None
    if error == "unknown key combination" and isinstance(keys, str):
        suggestion = suggest_combination(keys)
    raise CommandError(str(request.get("cmd")), error, to_app(reply.get("app")), suggestion)
