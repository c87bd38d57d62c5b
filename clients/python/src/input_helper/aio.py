"""The asyncio client: the same commands as InputHelper, each a coroutine. Calls overlap; the
helper answers them in the order they were sent."""
from __future__ import annotations

import asyncio
import contextlib
from typing import Any, Callable, Dict, List, Mapping, Optional, Tuple, TypeVar

from . import _results as results
from ._protocol import TERMINATION_GRACE, Options, decode, encode, helper_duration, outcome
from .errors import HelperExitedError, HelperTimeoutError, exited
from .records import App, Point, Resolved, RunningApp, Screen

T = TypeVar("T")


class _Session:
    """One helper process and the calls it has not answered yet."""

    def __init__(self, process: asyncio.subprocess.Process, options: Options) -> None:
        self.process = process
        self.trace = options.trace
        self.pending: Dict[int, Tuple[str, asyncio.Future]] = {}
        # When the helper should be done with the last request sent, were every reply on time.
        self.busy_until = 0.0
        self.ended_by: Optional[str] = None
        self.ended: Optional[HelperExitedError] = None
        self.reader = asyncio.ensure_future(self._read())

    @classmethod
    async def start(cls, options: Options) -> "_Session":
        try:
            process = await asyncio.create_subprocess_exec(
                options.path,
                stdin=asyncio.subprocess.PIPE,
                stdout=asyncio.subprocess.PIPE,
                stderr=asyncio.subprocess.DEVNULL,
                env=options.env,
            )
        except OSError as error:
            raise HelperExitedError(f"could not run {options.path}: {error}") from error
        return cls(process, options)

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
                if call is not None and not call[1].done():
                    call[1].set_result(reply)
        self.ended = exited(await self.process.wait(), self.ended_by)
        calls, self.pending = list(self.pending.values()), {}
        for _command, future in calls:
            if not future.done():
                future.set_exception(self.ended)

    def send(self, request: Dict[str, Any], margin: float) -> Tuple[asyncio.Future, float]:
        line = encode(request)
        if self.ended is not None:
            raise HelperExitedError(str(self.ended), self.ended.code, self.ended.signal)
        loop = asyncio.get_running_loop()
        now = loop.time()
        start = max(now, self.busy_until) if self.pending else now
        self.busy_until = start + helper_duration(request)
        future = loop.create_future()
        self.pending[request["id"]] = (request["cmd"], future)
        self.trace("sent", line[:-1].decode("utf-8"))
        assert self.process.stdin is not None
        if not self.process.stdin.is_closing():
            self.process.stdin.write(line)
        return future, self.busy_until + margin - now

    def give_up(self, request_id: int, command: str) -> None:
        # The helper answers in order, so every later reply is overdue too: end it.
        self.pending.pop(request_id, None)
        if self.ended_by is None:
            self.ended_by = f'ended after "{command}" got no reply in time'
        # Asked first, so that the helper releases the keys and buttons it holds down; killed
        # only when it does not end.
        if self.ended is None:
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
        return await self._call({"cmd": "appAt", "x": x, "y": y}, results.running_app)

    async def secure_focus(self) -> bool:
        """Whether the keyboard focus is in a password field."""
        return await self._call({"cmd": "secureFocus"}, results.secure)

    async def apps(self) -> List[RunningApp]:
        return await self._call({"cmd": "apps"}, results.apps)

    async def resolve(self, name: str) -> Resolved:
        """Looks an application up by name or bundle identifier, running or installed."""
        return await self._call({"cmd": "resolve", "name": name}, results.resolved)

    async def open(self, name: str) -> Optional[App]:
        """Activates a running application or launches an installed one (waiting up to 10 s; a
        launch still under way then counts as done). A launch the system reports as failed
        raises CommandError "the application could not be launched", whose ``app`` names the
        application."""
        return await self._call({"cmd": "open", "name": name}, results.app)

    async def move(self, x: float, y: float) -> None:
        await self._call({"cmd": "move", "x": x, "y": y}, results.nothing)

    async def click(
        self,
        x: float,
        y: float,
        button: str = "left",
        count: int = 1,
        modifiers: Optional[str] = None,
    ) -> None:
        """button "right", "middle" or "left"; count 1, 2 or 3; modifiers such as "shift" or
        "cmd+alt", named as in key() and held for the whole click."""
        request = {"cmd": "click", "x": x, "y": y, "button": button, "count": count}
        if modifiers is not None:
            request["modifiers"] = modifiers
        await self._call(request, results.nothing)

    async def drag(
        self,
        x: float,
        y: float,
        x2: float,
        y2: float,
        button: str = "left",
        modifiers: Optional[str] = None,
    ) -> None:
        """button "middle" or "left"; modifiers held for the whole drag, as for click()."""
        request = {"cmd": "drag", "x": x, "y": y, "x2": x2, "y2": y2}
        if button != "left":
            request["button"] = button
        if modifiers is not None:
            request["modifiers"] = modifiers
        await self._call(request, results.nothing)

    async def screens(self) -> List[Screen]:
        """The displays, the primary one first; none without a display."""
        return await self._call({"cmd": "screens"}, results.screens)

    async def pointer(self) -> Point:
        """Where the pointer is now."""
        return await self._call({"cmd": "pointer"}, results.point)

    async def scroll(self, x: float, y: float, dx: int = 0, dy: int = 0) -> None:
        """dx, dy: lines sideways and down (negative: left and up)."""
        await self._call({"cmd": "scroll", "x": x, "y": y, "dx": dx, "dy": dy}, results.nothing)

    async def type(self, text: str) -> None:
        """Types the text as it stands, whatever the keyboard layout.

        Raises CommandError "text could not be typed" when some of it did not arrive."""
        await self._call({"cmd": "type", "text": text}, results.nothing)

    async def key(self, keys: str) -> None:
        """Presses one combination such as "cmd+shift+t"."""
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
        if ending and not self._options.restart:
            raise HelperExitedError(f"the helper exited ({session.ended_by})")
        if session is not None and not ending and (
            session.ended is None or not self._options.restart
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
        future, timeout = session.send(request, self._options.margin)
        try:
            reply = await asyncio.wait_for(asyncio.shield(future), max(timeout, 0.0))
        except asyncio.TimeoutError:
            session.give_up(request["id"], request["cmd"])
            raise HelperTimeoutError(request["cmd"], timeout) from None
        except asyncio.CancelledError:
            # The helper still performs what was sent; its reply, or its exit, has nobody to
            # tell, and an exit set on a future nobody reads would be reported as never read.
            session.pending.pop(request["id"], None)
            raise
        return result(outcome(request["cmd"], reply))
