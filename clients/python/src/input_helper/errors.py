"""Three ways a call fails: the helper answered with an error, it is gone, or it did not answer
in time. All are HelperError, so one except clause can take them all."""
from __future__ import annotations

import signal as _signal
from typing import Optional

from .records import App

#: The error texts the helper sends.
ERROR_TEXTS = (
    "unknown command",
    "unknown key combination",
    "no app with that name is installed",
    "the application could not be launched",
    "text could not be typed",
)


class HelperError(Exception):
    pass


class CommandError(HelperError):
    """The helper performed the request and answered "ok" false. The helper itself is fine.
    ``app`` is the record a failed reply still carries: for "open" whose launch the system
    reported as failed ("the application could not be launched"), the application it tried to
    launch; otherwise None."""

    def __init__(self, command: str, error: str, app: Optional[App] = None) -> None:
        super().__init__(error)
        self.command = command
        self.error = error
        self.app = app


class HelperExitedError(HelperError):
    """The helper could not be started, has exited, or was closed before it answered."""

    def __init__(self, message: str, code: Optional[int] = None, signal: Optional[str] = None):
        super().__init__(message)
        self.code = code
        self.signal = signal


class HelperTimeoutError(HelperError):
    """No answer within the call's time; the helper is then ended, since it no longer keeps up."""

    def __init__(self, command: str, timeout: float) -> None:
        super().__init__(f'no reply to "{command}" within {timeout:.3f} s')
        self.command = command
        self.timeout = timeout


def exited(returncode: int, why: Optional[str]) -> HelperExitedError:
    """The error for calls left unanswered by a helper that ended with this return code."""
    code = returncode if returncode >= 0 else None
    try:
        signal = _signal.Signals(-returncode).name if returncode < 0 else None
    except ValueError:
        signal = str(-returncode)
    if why is None:
        why = f"signal {signal}" if signal else f"status {code}"
    return HelperExitedError(f"the helper exited ({why})", code, signal)
