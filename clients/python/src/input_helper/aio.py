"""The asyncio client: the same commands as InputHelper, each a coroutine. Calls overlap; the
helper answers them in the order they were sent."""
from __future__ import annotations

import asyncio
import contextlib
from typing import Any, Callable, Dict, List, Literal, Mapping, Optional, TypeVar

from . import _checks as check
from . import _ending
from . import _requests as requests
from . import _results as results
from ._protocol import TERMINATION_GRACE, Options, decode, encode, helper_duration, outcome
from .errors import STDERR_KEPT, HelperExitedError, HelperTimeoutError, exited
from .records import App, Point, Resolved, RunningApp, Screen

T = TypeVar("T")


class _Call:
    """A request sent and not answered yet. started is when the helper took it up: when it had
    answered every call sent before it."""

    def __init__(self, request: Dict[str, Any], future: asyncio.Future) -> None:
        self.request = request
        self.future = future
        self.started: Optional[float] = None


class _Session(_ending.Running):
    """One helper process and the calls it has not answered yet."""

    def __init__(self, process: asyncio.subprocess.Process, options: Options) -> None:
        self.process = process
        self.pid = process.pid
        self.asked = False
        self.cancelled = False
        self.trace = options.trace
        # In the order sent, which is the order the helper answers in.
        self.pending: Dict[int, _Call] = {}
        self.ended_by: Optional[str] = None
        self.ended: Optional[HelperExitedError] = None
        self.stderr = bytearray()
        _ending.started(self)
        self.errors = asyncio.ensure_future(self._keep_stderr())
        self.reader = asyncio.ensure_future(self._read())

    def has_ended(self) -> bool:
        # After the loop has closed, the process object no longer learns of the exit.
        return self.ended is not None or _ending.exited_or_zombie(self.pid)

    @classmethod
    async def start(cls, options: Options) -> "_Session":
        try:
            process = await asyncio.create_subprocess_exec(
                options.path,
                stdin=asyncio.subprocess.PIPE,
                stdout=asyncio.subprocess.PIPE,
                stderr=asyncio.subprocess.PIPE,
                env=options.env,
            )
        except OSError as error:
            raise HelperExitedError(f"could not run {options.path}: {error}") from error
        return cls(process, options)

    async def _keep_stderr(self) -> None:
        assert self.process.stderr is not None
        while True:
            chunk = await self.process.stderr.read(4096)
            if not chunk:
                return
            self.stderr += chunk
            del self.stderr[:-STDERR_KEPT]

    async def _read(self) -> None:
        # Chunks rather than readline(): a reply line has no length limit.
        assert self.process.stdout is not None
        unread = b""
        while True:
            chunk = await self.process.stdout.read(65536)
            if not chunk:
                break
            *lines, unread = (unread + chunk).split(b"\n")
            for line in lines:
                self.trace("received", line.decode("utf-8", "replace"))
                reply = decode(line)
                call = self.pending.pop(reply["id"], None) if reply else None
                if call is not None and self.pending:
                    next(iter(self.pending.values())).started = asyncio.get_running_loop().time()
                if call is not None and not call.future.done():
                    call.future.set_result(reply)
        returncode = await self.process.wait()
        with contextlib.suppress(asyncio.TimeoutError):
            await asyncio.wait_for(asyncio.shield(self.errors), 1.0)
        self.ended = exited(returncode, self.ended_by, self.pid, bytes(self.stderr))
        _ending.ended(self)
        calls, self.pending = list(self.pending.values()), {}
        for call in calls:
            if not call.future.done():
                call.future.set_exception(self.ended)

    def send(self, request: Dict[str, Any]) -> _Call:
        line = encode(request)
        if self.ended is not None:
            raise self.ended.again()
        loop = asyncio.get_running_loop()
        call = _Call(request, loop.create_future())
        if not self.pending:
            call.started = loop.time()
        self.pending[request["id"]] = call
        self.trace("sent", line[:-1].decode("utf-8"))
        assert self.process.stdin is not None
        if not self.process.stdin.is_closing():
            self.process.stdin.write(line)
        return call

    def give_up(self, request_id: int, why: str, cancelled: bool = False) -> None:
        # The helper answers in order, so every later reply is overdue too; nor can it stop a
        # command halfway: end it.
        self.pending.pop(request_id, None)
        if self.ended_by is None:
            self.ended_by = why
            self.cancelled = cancelled
        self.terminate()

    def terminate(self) -> None:
        # Asked first, so that the helper releases the keys and buttons it holds down; killed
        # only when it does not end.
        if self.ended is not None or self.asked:
            return
        self.asked = True
        with contextlib.suppress(ProcessLookupError):  # it has just ended by itself
            self.process.terminate()
        asyncio.get_running_loop().call_later(TERMINATION_GRACE, self._kill)

    def _kill(self) -> None:
        if self.ended is None:
            with contextlib.suppress(ProcessLookupError):
                self.process.kill()

    async def close(self) -> None:
        if self.ended_by is None:
            self.ended_by = "the helper was closed"
        assert self.process.stdin is not None
        self.process.stdin.close()
        await self.reader


class AsyncInputHelper:
    """A running input-helper, for asyncio.

    Start it with ``await AsyncInputHelper.start(...)`` or ``async with AsyncInputHelper(...)``;
    for the options see Options.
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
        self._options = Options(path, env=env, restart=restart, margin=margin, trace=trace)
        self.path = self._options.path
        self._closed = False
        self._session: Optional[_Session] = None
        self._starting: Optional[asyncio.Future] = None

    @classmethod
    async def start(cls, path: Optional[str] = None, **options: Any) -> "AsyncInputHelper":
        helper = cls(path, **options)
        await helper._current()
        return helper

    async def __aenter__(self) -> "AsyncInputHelper":
        await self._current()
        return self

    async def __aexit__(self, *_exc: object) -> None:
        await self.close()

    @property
    def pid(self) -> Optional[int]:
        """The running helper's process id, if one runs."""
        session = self._session
        return None if session is None or session.ended is not None else session.process.pid

    async def ping(self) -> int:
        """Protocol version: 1."""
        return await self._call({"cmd": "ping"}, results.version)

    async def perms(self) -> bool:
        """Whether the helper is trusted as an accessibility client (on macOS, its parent is)."""
        return await self._call({"cmd": "perms"}, results.accessibility)

    async def prompt_accessibility(self) -> bool:
        """As perms(), letting macOS prompt the user to grant the permission."""
        return await self._call({"cmd": "promptAccessibility"}, results.accessibility)

    async def frontmost(self) -> Optional[RunningApp]:
        return await self._call({"cmd": "frontmost"}, results.running_app)

    async def app_at(self, x: float, y: float) -> Optional[RunningApp]:
        """The application owning the interface element at a point."""
        check.number("x", x), check.number("y", y)
        return await self._call({"cmd": "appAt", "x": x, "y": y}, results.running_app)

    async def secure_focus(self) -> bool:
        """Whether the keyboard focus is in a password field."""
        return await self._call({"cmd": "secureFocus"}, results.secure)

    async def apps(self) -> List[RunningApp]:
        return await self._call({"cmd": "apps"}, results.apps)

    async def resolve(self, name: str) -> Resolved:
        """Looks an application up by name or bundle identifier, running or installed."""
        check.text("name", name)
        return await self._call({"cmd": "resolve", "name": name}, results.resolved)

    async def open(self, name: str) -> Optional[App]:
        """Activates a running application or launches an installed one (waiting up to 10 s; a
        launch still under way then counts as done). A launch the system reports as failed
        raises CommandError "the application could not be launched", whose ``app`` names the
        application."""
        check.text("name", name)
        return await self._call({"cmd": "open", "name": name}, results.app)

    async def move(self, x: float, y: float) -> None:
        check.number("x", x), check.number("y", y)
        await self._call({"cmd": "move", "x": x, "y": y}, results.nothing)

    async def click(
        self,
        x: float,
        y: float,
        button: Literal["left", "right", "middle"] = "left",
        count: int = 1,
        modifiers: Optional[str] = None,
    ) -> None:
        """button "right", "middle" or "left"; count 1, 2 or 3; modifiers such as "shift" or
        "cmd+alt", named as in key() and held for the whole click."""
        await self._call(requests.click(x, y, button, count, modifiers), results.nothing)

    async def drag(
        self,
        x: float,
        y: float,
        x2: float,
        y2: float,
        button: Literal["left", "middle"] = "left",
        modifiers: Optional[str] = None,
    ) -> None:
        """button "middle" or "left"; modifiers held for the whole drag, as for click()."""
        await self._call(requests.drag(x, y, x2, y2, button, modifiers), results.nothing)

    async def screens(self) -> List[Screen]:
        """The displays, the primary one first; none without a display."""
        return await self._call({"cmd": "screens"}, results.screens)

    async def pointer(self) -> Point:
        """Where the pointer is now."""
        return await self._call({"cmd": "pointer"}, results.point)

    async def scroll(self, x: float, y: float, dx: int = 0, dy: int = 0) -> None:
        """Scrolls by lines at the point: positive dy scrolls up, positive dx left (negative:
        down and right)."""
        for key, value in (("x", x), ("y", y), ("dx", dx), ("dy", dy)):
            check.number(key, value)
        await self._call({"cmd": "scroll", "x": x, "y": y, "dx": dx, "dy": dy}, results.nothing)

    async def type(self, text: str) -> None:
        """Types the text as it stands, whatever the keyboard layout.

        Raises CommandError "text could not be typed" when some of it did not arrive."""
        check.text("text", text)
        await self._call({"cmd": "type", "text": text}, results.nothing)

    async def key(self, keys: str) -> None:
        """Presses one combination such as "cmd+shift+t": modifier names (ModifierName) and
        one key name (KeyName) joined by "+"."""
        check.text("keys", keys)
        await self._call({"cmd": "key", "keys": keys}, results.nothing)

    async def request(self, cmd: str, **fields: Any) -> dict:
        """Sends one request (its "id" is set here) and returns the reply; "ok" false raises
        CommandError. Fields given as None are not sent."""
        return await self._call({"cmd": cmd, **fields}, lambda reply: reply)

    async def close(self) -> None:
        """Ends the helper by closing its input, once it has answered what was sent, and waits
        for it to exit. Later calls raise HelperExitedError."""
        self._closed = True
        if self._starting is not None:
            await asyncio.wait([self._starting])
        if self._session is not None:
            await self._session.close()

    async def _current(self) -> _Session:
        if self._closed:
            raise HelperExitedError("the helper was closed")
        # Calls that arrive while a helper starts wait for that one rather than start their own.
        if self._starting is not None:
            return await asyncio.shield(self._starting)
        session = self._session
        # A helper being ended after a late reply takes no more calls: they go to a new one when
        # restarting is asked for.
        ending = session is not None and session.ended is None and session.ended_by is not None
        # A helper ended by a cancelled call is replaced whether or not restarting was asked for.
        fresh = session is not None and session.cancelled
        if ending and not self._options.restart and not fresh:
            raise HelperExitedError(f"the helper exited ({session.ended_by})")
        if session is not None and not ending and (
            session.ended is None or not (self._options.restart or fresh)
        ):
            return session
        # The start keeps its helper whatever becomes of the call that asked for it: a call
        # cancelled meanwhile must not leave a helper running that nothing will close.
        self._starting = asyncio.ensure_future(self._start())
        return await asyncio.shield(self._starting)

    async def _start(self) -> _Session:
        try:
            self._session = await _Session.start(self._options)
            return self._session
        finally:
            self._starting = None

    async def _call(self, request: Dict[str, Any], result: Callable[[dict], T]) -> T:
        request = {**request, "id": next(self._options.ids)}
        session = await self._current()
        call = session.send(request)
        limit = helper_duration(request) + self._options.margin
        loop = asyncio.get_running_loop()
        try:
            # The limit runs from when the helper takes the call up; until then the call waits
            # for the calls before it, each on a limit of its own.
            while True:
                started = call.started
                left = limit if started is None else started + limit - loop.time()
                try:
                    reply = await asyncio.wait_for(asyncio.shield(call.future), max(left, 0.0))
                    break
                except asyncio.TimeoutError:
                    if call.started is not None and loop.time() >= call.started + limit:
                        why = 'ended after "%s" got no reply in time' % request["cmd"]
                        session.give_up(request["id"], why)
                        raise HelperTimeoutError(request["cmd"], limit) from None
        except asyncio.CancelledError:
            # The helper cannot stop the command halfway, and the calls behind it would wait
            # for it: it is ended, and the next call starts a new one.
            if not call.future.done():
                why = 'ended after "%s" was cancelled' % request["cmd"]
                session.give_up(request["id"], why, cancelled=True)
            raise
        return result(outcome(request, reply))
