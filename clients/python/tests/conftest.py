"""The built helper, a clean environment to run it in, both clients behind one face, and a check
of every request the clients send and every reply they receive against the protocol's schema."""
import asyncio
import json
import os
import stat
import sys
import threading
from pathlib import Path

import pytest
from jsonschema import Draft202012Validator

import input_helper.aio
import input_helper.client
from input_helper import AsyncInputHelper, InputHelper

REPO = Path(__file__).resolve().parents[3]
HELPER = os.environ.get("INPUT_HELPER_PATH") or str(REPO / "build" / "input-helper")
SCHEMA = json.loads((REPO / "schema" / "input-helper.schema.json").read_text())
# No display and no accessibility bus: every command answers as on a machine without either.
HEADLESS = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}

# On macOS there is no display to leave out: the helper serves the desktop in front of the user,
# whose answers (the frontmost application, the trust of the terminal) are that Mac's, and a test
# that clicks, types or presses keys would do it there. Those tests run only when
# INPUT_HELPER_TESTS_POST_INPUT is 1, as on a hosted runner, whose desktop is the job's own.
ON_MAC = sys.platform == "darwin"
posts_input = pytest.mark.skipif(
    ON_MAC and os.environ.get("INPUT_HELPER_TESTS_POST_INPUT") != "1",
    reason="it would post input to this Mac's desktop; "
    "set INPUT_HELPER_TESTS_POST_INPUT=1 to run it",
)

if not os.access(HELPER, os.X_OK):
    raise RuntimeError(f"no helper at {HELPER}: build it first, or set INPUT_HELPER_PATH")


def schema_of(definition):
    return Draft202012Validator({"$ref": f"#/$defs/{definition}", "$defs": SCHEMA["$defs"]})


# The commands, as the schema names their requests ("#/$defs/pingRequest").
COMMANDS = {
    one["$ref"][len("#/$defs/") : -len("Request")] for one in SCHEMA["$defs"]["request"]["oneOf"]
}


@pytest.fixture(autouse=True)
def held_to_the_schema():
    """Every request either client sends for a command, and every reply it reads, must be one the
    schema allows."""
    sent, read = [], []
    patch = pytest.MonkeyPatch()
    for module in (input_helper.client, input_helper.aio):

        def encoding(request, encode=module.encode):
            if request.get("cmd") in COMMANDS:
                sent.append({key: value for key, value in request.items() if value is not None})
            return encode(request)

        def decoding(line, decode=module.decode):
            reply = decode(line)
            if reply is not None:
                read.append(reply)
            return reply

        patch.setattr(module, "encode", encoding)
        patch.setattr(module, "decode", decoding)
    yield
    patch.undo()
    for definition, messages in (("request", sent), ("reply", read)):
        valid = schema_of(definition)
        for message in messages:
            assert valid.is_valid(message), (definition, message)


class Blocking:
    """The asyncio client run on a loop of its own, so that one test body drives both."""

    def __init__(self, loop, helper):
        self._loop, self._helper = loop, helper

    def __getattr__(self, name):
        value = getattr(self._helper, name)
        if not callable(value):
            return value
        return lambda *args, **kwargs: self._run(value(*args, **kwargs))

    def _run(self, coroutine):
        return asyncio.run_coroutine_threadsafe(coroutine, self._loop).result()


@pytest.fixture(scope="session")
def loop():
    loop = asyncio.new_event_loop()
    thread = threading.Thread(target=loop.run_forever, daemon=True)
    thread.start()
    yield loop
    loop.call_soon_threadsafe(loop.stop)
    thread.join()


@pytest.fixture(params=["blocking", "asyncio"])
def start(request, loop):
    """start(**options) gives a helper of either client; all are closed after the test."""
    started = []

    def start(path=HELPER, **options):
        options.setdefault("env", HEADLESS)
        if request.param == "blocking":
            helper = InputHelper(path, **options)
        else:
            coroutine = AsyncInputHelper.start(path, **options)
            helper = Blocking(loop, asyncio.run_coroutine_threadsafe(coroutine, loop).result())
        started.append(helper)
        return helper

    yield start
    for helper in started:
        helper.close()


@pytest.fixture
def script(tmp_path):
    """script(body) is a stand-in for the helper: a shell script with that body."""

    def script(body):
        path = tmp_path / f"stand-in-{len(list(tmp_path.iterdir()))}"
        path.write_text(f"#!/bin/sh\n{body}\n")
        path.chmod(path.stat().st_mode | stat.S_IXUSR)
        return str(path)

    return script
