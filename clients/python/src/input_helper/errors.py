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

# The end of the helper's standard error kept for the error of its exit.
STDERR_KEPT = 4096
STDERR_LINES = 10


class HelperError(Exception):
    pass


class CommandError(HelperError):
    """The helper performed the request and answered "ok" false. The helper itself is fine.
    ``app`` is the record a failed reply still carries: for "open" whose launch the system
    reported as failed ("the application could not be launched"), the application it tried to
    launch; otherwise None. For an unknown key combination, ``suggestion`` is the nearest valid
    one, when one is near."""

    def __init__(self, command: str, error: str, app: Optional[App] = None,
                 suggestion: Optional[str] = None) -> None:
        shown = error if suggestion is None else f'{error} (did you mean "{suggestion}"?)'
        super().__init__(shown)
        self.command = command
        self.error = error
        self.app = app
        self.suggestion = suggestion


class HelperExitedError(HelperError):
    """The helper could not be found or started, has exited, or was closed before it answered.
    pid is the helper's process id, when it had one; stderr the last lines it wrote to its
    standard error, which the message shows too (a helper that cannot start says why there)."""

    def __init__(
        self,
        message: str,
        code: Optional[int] = None,
        signal: Optional[str] = None,
        *,
        pid: Optional[int] = None,
        stderr: str = "",
    ):
        super().__init__(f"{message}; its standard error ended:\n{stderr}" if stderr else message)
        self.reason = message
        self.code = code
        self.signal = signal
        self.pid = pid
        self.stderr = stderr


    def again(self) -> "HelperExitedError":
        """The same error afresh, for a later call that finds the helper gone."""
        return HelperExitedError(
            self.reason, self.code, self.signal, pid=self.pid, stderr=self.stderr
        )


class HelperCancelledError(HelperError):
    """The call was in flight when cancel() ended the helper."""


class HelperTimeoutError(HelperError):
    """No answer within the call's time; the helper is then ended, since it no longer keeps up."""

    def __init__(self, command: str, timeout: float) -> None:
        super().__init__(f'no reply to "{command}" within {timeout:.3f} s')
        self.command = command
        self.timeout = timeout


def exited(
    returncode: int, why: Optional[str], pid: Optional[int] = None, stderr: bytes = b""
) -> HelperExitedError:
    """The error for calls left unanswered by a helper that ended with this return code, with
    the last lines of its standard error."""
    code = returncode if returncode >= 0 else None
    try:
        signal = _signal.Signals(-returncode).name if returncode < 0 else None
    except ValueError:
        signal = str(-returncode)
    if why is None:
        why = f"signal {signal}" if signal else f"status {code}"
    tail = "\n".join(stderr.decode("utf-8", "replace").rstrip().split("\n")[-STDERR_LINES:])
    return HelperExitedError(f"the helper exited ({why})", code, signal, pid=pid, stderr=tail)
