"""Both clients on a private X server, typing into a GTK window: a program that ends mid-type,
and a call cancelled mid-type, stop the typing and leave no helper."""
import asyncio
import json
import os
import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

import pytest
from conftest import HELPER, REPO

from input_helper import AsyncInputHelper, HelperCancelledError, InputHelper
from input_helper._ending import exited_or_zombie

PROBE = REPO / "tests" / "x11" / "gtk_probe.py"
SOURCE = Path(__file__).resolve().parents[1] / "src"
# Several seconds of typing: time for the end under test to come while it goes on.
TEXT = "x" * 10000

pytestmark = pytest.mark.skipif(shutil.which("Xvfb") is None, reason="no Xvfb")


class Display:
    """A private Xvfb and the GTK probe's window on it, which has the keyboard focus."""

    def __init__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as ready:
            while not number.endswith(b"\n"):
                chunk = ready.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb ended before it was ready")
                number += chunk
        self.env = dict(os.environ, DISPLAY=":" + number.decode().strip())
        self.probe = subprocess.Popen(["/usr/bin/python3", str(PROBE)], env=self.env, text=True,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL)
        assert json.loads(self.probe.stdout.readline()) == "ready"

    def ask(self, command):
        self.probe.stdin.write(command + "\n")
        self.probe.stdin.flush()
        return json.loads(self.probe.stdout.readline())

    def typing_started(self):
        """Waits until the first of the text has reached the window, and answers it: the end
        under test comes mid-type however slowly the helper got going."""
        deadline = time.monotonic() + 20
        typed = ""
        while not typed and time.monotonic() < deadline:
            time.sleep(0.02)
            typed = self.ask("text")
        assert typed, "nothing typed within 20 s"
        return typed

    def typing_stopped(self, started):
        """What reached the window, after `started`, is part of the text, and nothing more
        arrives."""
        time.sleep(0.3)
        typed = started + self.ask("text")
        assert 0 < len(typed) < len(TEXT), f"{len(typed)} of {len(TEXT)} typed"
        time.sleep(0.5)
        assert self.ask("text") == "", "typed after the end"

    def close(self):
        self.probe.stdin.close()
        self.probe.wait()
        self.server.terminate()
        self.server.wait()


@pytest.fixture(scope="module")
def display():
    display = Display()
    yield display
    display.close()


def gone_within(pid, seconds):
    deadline = time.monotonic() + seconds
    while not exited_or_zombie(pid) and time.monotonic() < deadline:
        time.sleep(0.02)
    return exited_or_zombie(pid)


MID_TYPE = """
import asyncio, os, signal, sys, threading, time
sys.path.insert(0, {source!r})
from input_helper import AsyncInputHelper, InputHelper
path, client, end = sys.argv[1:]
text = "x" * 10000
if client == "blocking":
    helper = InputHelper(path)
    threading.Thread(target=helper.type, args=(text,), daemon=True).start()
    print(helper.pid, flush=True)
    sys.stdin.readline()
else:
    async def main():
        helper = await AsyncInputHelper.start(path)
        print(helper.pid, flush=True)
        typing = asyncio.ensure_future(helper.type(text))
        await asyncio.get_running_loop().run_in_executor(None, sys.stdin.readline)
    loop = asyncio.new_event_loop()
    loop.run_until_complete(main())
if end == "exception":
    raise RuntimeError("the parent failed")
if end == "killed":
    # No handler runs: the helper sees that no one reads its replies.
    os.kill(os.getpid(), signal.SIGKILL)
"""


@pytest.mark.parametrize("client", ["blocking", "asyncio"])
@pytest.mark.parametrize("end", ["return", "exception", "killed"])
def test_a_program_that_ends_mid_type_stops_the_typing(display, client, end):
    program = MID_TYPE.format(source=str(SOURCE))
    # The program ends when told to, once the typing has begun.
    with subprocess.Popen([sys.executable, "-c", program, HELPER, client, end], env=display.env,
                          stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True) as parent:
        pid = int(parent.stdout.readline())
        started = display.typing_started()
        _, errors = parent.communicate("end\n", timeout=60)
    assert gone_within(pid, 5), f"helper {pid} still runs; {errors}"
    display.typing_stopped(started)


def test_cancel_stops_the_blocking_clients_typing(display):
    with InputHelper(HELPER, env=display.env) as helper:
        first = helper.pid
        errors = []

        def typing():
            try:
                helper.type(TEXT)
            except HelperCancelledError as error:
                errors.append(error)

        thread = threading.Thread(target=typing)
        thread.start()
        started = display.typing_started()
        helper.cancel()
        thread.join(10)
        assert len(errors) == 1
        assert helper.ping() == 1
        assert gone_within(first, 5)
        display.typing_stopped(started)


def test_cancelling_an_asyncio_call_stops_the_typing(display):
    async def body():
        async with AsyncInputHelper(HELPER, env=display.env) as helper:
            first = helper.pid
            typing = asyncio.ensure_future(helper.type(TEXT))
            started = await asyncio.to_thread(display.typing_started)
            typing.cancel()
            with pytest.raises(asyncio.CancelledError):
                await typing
            assert await helper.ping() == 1
            return first, started

    first, started = asyncio.run(body())
    assert gone_within(first, 5)
    display.typing_stopped(started)
