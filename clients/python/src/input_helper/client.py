"""The blocking client: one running helper, driven over its stdin and stdout. Each call is a
request line with an id of its own and waits for the reply line with the same id. Calls from
several threads overlap; the helper answers them in the order they were sent."""
from __future__ import annotations

import subprocess
import threading
import time
import weakref
from concurrent.futures import Future
from concurrent.futures import TimeoutError as FutureTimeout
from typing import Any, Callable, Dict, List, Literal, Mapping, Optional, TypeVar

from . import _checks as check
from . import _ending
from . import _requests as requests
from . import _results as results
from ._protocol import TERMINATION_GRACE, Options, decode, encode, helper_duration, outcome
from .errors import (
    STDERR_KEPT,
    HelperCancelledError,
    HelperExitedError,
    HelperTimeoutError,
    exited,
)
from .records import App, Point, Resolved, RunningApp, Screen

T = TypeVar("T")


class _Call:
    """A request sent and not answered yet. started is when the helper took it up: when it had
    answered every call sent before it."""

    def __init__(self, request: Dict[str, Any]) -> None:
        self.request = request
        self.future: Future = Future()
        self.started: Optional[float] = None


class _Session(_ending.Running):
    """One helper process and the calls it has not answered yet."""

    def __init__(self, options: Options) -> None:
        try:
            self.process = subprocess.Popen(
                [options.path],
                stdin=subprocess.PIPE,
                stdout=subprocess.PIPE,
                stderr=subprocess.PIPE,
                env=options.env,
            )
        except OSError as error:
            raise HelperExitedError(f"could not run {options.path}: {error}") from error
        self.pid = self.process.pid
        self.asked = False
        self.cancelled = False
        self.trace = options.trace
        self.lock = threading.Lock()
        # In the order sent, which is the order the helper answers in.
        self.pending: Dict[int, _Call] = {}
        self.ended_by: Optional[str] = None
        self.ended: Optional[HelperExitedError] = None
        self.stderr = bytearray()
        _ending.started(self)
        self.errors = threading.Thread(target=self._keep_stderr, name="input-helper stderr")
        self.errors.daemon = True
        self.errors.start()
        self.reader = threading.Thread(target=self._read, name="input-helper replies", daemon=True)
        self.reader.start()

    def has_ended(self) -> bool:
        return self.process.poll() is not None

    def _keep_stderr(self) -> None:
        assert self.process.stderr is not None
        for chunk in iter(lambda: self.process.stderr.read1(4096), b""):  # type: ignore
            self.stderr += chunk
            del self.stderr[:-STDERR_KEPT]

    def _read(self) -> None:
        assert self.process.stdout is not None
        for line in self.process.stdout:
            self.trace("received", line.rstrip(b"\n").decode("utf-8", "replace"))
            reply = decode(line)
            if reply is None:
                continue
            with self.lock:
                call = self.pending.pop(reply["id"], None)
                if call is not None and self.pending:
                    next(iter(self.pending.values())).started = time.monotonic()
            if call is not None and not call.future.done():
                call.future.set_result(reply)
        returncode = self.process.wait()
        self.errors.join(1.0)
        error = exited(returncode, self.ended_by, self.pid, bytes(self.stderr))
        _ending.ended(self)
        with self.lock:
            self.ended = error
            calls, self.pending = list(self.pending.values()), {}
        for call in calls:
            if not call.future.done():
                call.future.set_exception(error)

    def send(self, request: Dict[str, Any]) -> _Call:
        line = encode(request)
        call = _Call(request)
        with self.lock:
            if self.ended is not None:
                raise self.ended.again()
            if not self.pending:
                call.started = time.monotonic()
            self.pending[request["id"]] = call
            self.trace("sent", line[:-1].decode("utf-8"))
            try:
                assert self.process.stdin is not None
                self.process.stdin.write(line)
                self.process.stdin.flush()
            except (BrokenPipeError, ValueError):
                pass  # the helper has gone; its exit fails the call
            return call

    def give_up(self, request_id: int, command: str) -> None:
        # The helper answers in order, so every later reply is overdue too: end it.
        with self.lock:
            self.pending.pop(request_id, None)
            if self.ended_by is None:
                self.ended_by = f'ended after "{command}" got no reply in time'
        self.terminate()

    def cancel(self) -> List[_Call]:
        """Ends the helper, which cannot stop a command halfway; gives the calls in flight."""
        with self.lock:
            calls, self.pending = list(self.pending.values()), {}
            if self.ended_by is None:
                self.ended_by = "ended by cancel()"
                self.cancelled = True
        self.terminate()
        return calls

    def terminate(self) -> None:
        # Asked first, so that the helper releases the keys and buttons it holds down; killed
        # only when it does not end.
        with self.lock:
            if self.ended is not None or self.asked:
                return
            self.asked = True
            self.process.terminate()
        timer = threading.Timer(TERMINATION_GRACE, self._kill)
        timer.daemon = True
        timer.start()

    def _kill(self) -> None:
        with self.lock:
            if self.ended is None:
                self.process.kill()

    def close(self) -> None:
        with self.lock:
            if self.ended_by is None:
                self.ended_by = "the helper was closed"
            try:
                assert self.process.stdin is not None
                self.process.stdin.close()
            except BrokenPipeError:
                pass
        self.reader.join()


def _abandoned(holder: List[_Session]) -> None:
    # An InputHelper that nothing refers to any more cannot hear its helper's replies.
    holder[0].terminate()


class InputHelper:
    """A running input-helper; for the options see Options."""

    def __init__(
        self,
        path: Optional[str] = None,
        *,
        env: Optional[Mapping[str, str]] = None,
        restart: bool = False,
        margin: float = 5.0,
        trace: Optional[Callable[[str, str], None]] = None,
    ) -> None:
        self._options = Options(path, env=env, restart=restart, margin=margin, trace=trace)
        self.path = self._options.path
        self._lock = threading.Lock()
        self._closed = False
        self._session: _Session = _Session(self._options)
        # The running session, for the finaliser, which must not hold on to this object.
        self._holder = [self._session]
        weakref.finalize(self, _abandoned, self._holder)

    def __enter__(self) -> "InputHelper":
        return self

    def __exit__(self, *_exc: object) -> None:
        self.close()

    @property
    def pid(self) -> Optional[int]:
        """The running helper's process id, if one runs."""
        session = self._session
        return None if session.ended is not None else session.process.pid

    def ping(self) -> int:
        """Protocol version: 1."""
        return self._call({"cmd": "ping"}, results.version)

    def perms(self) -> bool:
        """Whether the helper is trusted as an accessibility client (on macOS, its parent is)."""
        return self._call({"cmd": "perms"}, results.accessibility)

    def prompt_accessibility(self) -> bool:
        """As perms(), letting macOS prompt the user to grant the permission."""
        return self._call({"cmd": "promptAccessibility"}, results.accessibility)

    def frontmost(self) -> Optional[RunningApp]:
        return self._call({"cmd": "frontmost"}, results.running_app)

    def app_at(self, x: float, y: float) -> Optional[RunningApp]:
        """The application owning the interface element at a point."""
        check.number("x", x), check.number("y", y)
        return self._call({"cmd": "appAt", "x": x, "y": y}, results.running_app)

    def secure_focus(self) -> bool:
        """Whether the keyboard focus is in a password field."""
        return self._call({"cmd": "secureFocus"}, results.secure)

    def apps(self) -> List[RunningApp]:
        return self._call({"cmd": "apps"}, results.apps)

    def resolve(self, name: str) -> Resolved:
        """Looks an application up by name or bundle identifier, running or installed."""
        check.text("name", name)
        return self._call({"cmd": "resolve", "name": name}, results.resolved)

    def open(self, name: str) -> Optional[App]:
        """Activates a running application or launches an installed one (waiting up to 10 s; a
        launch still under way then counts as done). A launch the system reports as failed
        raises CommandError "the application could not be launched", whose ``app`` names the
        application."""
        check.text("name", name)
        return self._call({"cmd": "open", "name": name}, results.app)

    def move(self, x: float, y: float) -> None:
        check.number("x", x), check.number("y", y)
        self._call({"cmd": "move", "x": x, "y": y}, results.nothing)

    def click(
        self,
        x: float,
        y: float,
        button: Literal["left", "right", "middle"] = "left",
        count: int = 1,
        modifiers: Optional[str] = None,
    ) -> None:
        """button "right", "middle" or "left"; count 1, 2 or 3; modifiers such as "shift" or
        "cmd+alt", named as in key() and held for the whole click."""
        self._call(requests.click(x, y, button, count, modifiers), results.nothing)

    def drag(
        self,
        x: float,
        y: float,
        x2: float,
        y2: float,
        button: Literal["left", "middle"] = "left",
        modifiers: Optional[str] = None,
    ) -> None:
        """button "middle" or "left"; modifiers held for the whole drag, as for click()."""
        self._call(requests.drag(x, y, x2, y2, button, modifiers), results.nothing)

    def screens(self) -> List[Screen]:
        """The displays, the primary one first; none without a display."""
        return self._call({"cmd": "screens"}, results.screens)

    def pointer(self) -> Point:
        """Where the pointer is now."""
        return self._call({"cmd": "pointer"}, results.point)

    def scroll(self, x: float, y: float, dx: int = 0, dy: int = 0) -> None:
        """Scrolls by lines at the point: positive dy scrolls up, positive dx left (negative:
        down and right)."""
        for key, value in (("x", x), ("y", y), ("dx", dx), ("dy", dy)):
            check.number(key, value)
        self._call({"cmd": "scroll", "x": x, "y": y, "dx": dx, "dy": dy}, results.nothing)

    def type(self, text: str) -> None:
        """Types the text as it stands, whatever the keyboard layout.

        Raises CommandError "text could not be typed" when some of it did not arrive."""
        check.text("text", text)
        self._call({"cmd": "type", "text": text}, results.nothing)

    def key(self, keys: str) -> None:
        """Presses one combination such as "cmd+shift+t": modifier names (ModifierName) and
        one key name (KeyName) joined by "+"."""
        check.text("keys", keys)
        self._call({"cmd": "key", "keys": keys}, results.nothing)

    def request(self, cmd: str, **fields: Any) -> dict:
        """Sends one request (its "id" is set here) and returns the reply; "ok" false raises
        CommandError. Fields given as None are not sent."""
        return self._call({"cmd": cmd, **fields}, lambda reply: reply)

    def close(self) -> None:
        """Ends the helper by closing its input, once it has answered what was sent, and waits
        for it to exit. Later calls raise HelperExitedError."""
        with self._lock:
            self._closed = True
        self._session.close()

    def cancel(self) -> None:
        """Cancels every call in flight, from any thread: they raise HelperCancelledError. The
        helper, which cannot stop a command halfway, is ended (asked, then killed 2 s later if it
        has not ended); the next call starts a new one."""
        error = HelperCancelledError("the call was cancelled")
        for call in self._session.cancel():
            if not call.future.done():
                call.future.set_exception(error)

    def _current(self) -> _Session:
        with self._lock:
            if self._closed:
                raise HelperExitedError("the helper was closed")
            session = self._session
            # A helper being ended after a late reply takes no more calls: they go to a new one
            # when restarting is asked for.
            if session.ended is None and session.ended_by is None:
                return session
            # A helper ended by cancel() is replaced whether or not restarting was asked for.
            if self._options.restart or session.cancelled:
                self._session = _Session(self._options)
                self._holder[0] = self._session
            elif session.ended is None:
                raise HelperExitedError(f"the helper exited ({session.ended_by})")
            return self._session

    def _call(self, request: Dict[str, Any], result: Callable[[dict], T]) -> T:
        request = {**request, "id": next(self._options.ids)}
        session = self._current()
        call = session.send(request)
        limit = helper_duration(request) + self._options.margin
        # The limit runs from when the helper takes the call up; until then the call waits for
        # the calls before it, each on a limit of its own.
        while True:
            started = call.started
            left = limit if started is None else started + limit - time.monotonic()
            try:
                reply = call.future.result(timeout=max(left, 0.0))
                break
            except FutureTimeout:
                if call.started is not None and time.monotonic() >= call.started + limit:
                    session.give_up(request["id"], request["cmd"])
                    raise HelperTimeoutError(request["cmd"], limit) from None
        return result(outcome(request, reply))
