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

from .errors import CommandError
from .records import to_app

EXECUTABLE = "input-helper.exe" if os.name == "nt" else "input-helper"
LAUNCH_WAIT = 10.0
# On X11 the characters that the keyboard lacks are typed through spare keys bound for them.
# When every spare is taken, binding one anew first waits, up to a second, for the focused
# application to have handled the key's last press: a long text outside ASCII takes far longer
# than its pauses (a few thousand CJK characters, tens of seconds), and must not be cut short.
REBIND_WAIT = 1.0
# How long a helper that did not answer in time has to end after SIGTERM before it is killed.
TERMINATION_GRACE = 2.0


def locate_helper(env: Mapping[str, str]) -> str:
    """INPUT_HELPER_PATH, then bin/input-helper inside this package (where an application that
    ships the helper puts it), then the PATH; else the bare name, so that starting it fails with
    the system's own "not found"."""
    if env.get("INPUT_HELPER_PATH"):
        return env["INPUT_HELPER_PATH"]
    bundled = Path(__file__).parent / "bin" / EXECUTABLE
    if os.access(bundled, os.X_OK):
        return str(bundled)
    return shutil.which(EXECUTABLE, path=env.get("PATH", "")) or EXECUTABLE


class Options:
    """What a client starts the helper with.

    path: the executable; otherwise INPUT_HELPER_PATH, bin/ in this package, then the PATH.
    env: the helper's environment (DISPLAY on X11, say); this process's own by default.
    restart: start a new helper for the next call when the one running has exited.
    margin: seconds a reply may take beyond the helper's own pauses and waits.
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
        self.path = path or locate_helper(os.environ if env is None else env)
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


def chunks_outside_ascii(units: bytes) -> int:
    """The helper's chunks of the units that hold a unit outside ASCII."""
    if units.decode("utf-16-le", "surrogatepass").isascii():
        return 0
    chunks, start = 0, 0
    for end in chunk_ends(units):
        chunks += not units[start:end].decode("utf-16-le", "surrogatepass").isascii()
        start = end
    return chunks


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
        units = utf16_units(text if isinstance(text, str) else "")
        return 0.008 * len(chunk_ends(units)) + REBIND_WAIT * chunks_outside_ascii(units)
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


def outcome(command: str, reply: dict) -> dict:
    """The reply itself for a success; CommandError for "ok" false."""
    if reply.get("ok") is True:
        return reply
    raise CommandError(command, str(reply.get("error", "")), to_app(reply.get("app")))
