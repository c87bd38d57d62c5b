"""Every helper still running when the program ends is ended with it: a program that returns,
calls sys.exit or dies of an exception nothing caught must not leave its helper typing. A helper
is asked first (SIGTERM), so that it releases the keys and buttons it holds down; one already
asked, or one that does not end within the grace, is killed."""
from __future__ import annotations

import atexit
import contextlib
import os
import signal
import threading
import time
from typing import Set

from ._protocol import TERMINATION_GRACE

_lock = threading.Lock()
_running: Set["Running"] = set()


class Running:
    """What the registry needs of a session: its pid, whether it was asked to end already, and
    whether it has ended."""

    pid: int
    asked: bool

    def has_ended(self) -> bool:
        raise NotImplementedError


def started(session: Running) -> None:
    with _lock:
        _running.add(session)


def ended(session: Running) -> None:
    with _lock:
        _running.discard(session)


def _send(pid: int, number: int) -> None:
    with contextlib.suppress(ProcessLookupError, PermissionError):
        os.kill(pid, number)


def end_all() -> None:
    with _lock:
        sessions = [s for s in _running if not s.has_ended()]
    for session in sessions:
        _send(session.pid, signal.SIGKILL if session.asked else signal.SIGTERM)
        session.asked = True
    deadline = time.monotonic() + TERMINATION_GRACE
    for session in sessions:
        while not session.has_ended() and time.monotonic() < deadline:
            time.sleep(0.01)
        if not session.has_ended():
            _send(session.pid, signal.SIGKILL)


def exited_or_zombie(pid: int) -> bool:
    """Whether the process has gone or only waits to be reaped, for a child whose own object
    may not be reaping it any more (an asyncio loop that has been closed)."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            return stat.read().rsplit(b") ", 1)[1].startswith(b"Z")
    except FileNotFoundError:
        return True
    except OSError:
        pass
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    except PermissionError:
        pass
    return False


atexit.register(end_all)
