"""What a call takes and what it leaves behind, against the built helper with no display:
values of the wrong kind, cancellation, the helper's standard error when it exits, a helper left
by a program that ends, and the nearest valid name for a combination the helper does not know."""
import asyncio
import gc
import json
import subprocess
import sys
import threading
import time
import typing
from pathlib import Path

import pytest
from conftest import HEADLESS, HELPER, REPO, SCHEMA

from input_helper import (
    KEY_NAMES,
    MODIFIER_NAMES,
    AsyncInputHelper,
    CommandError,
    HelperCancelledError,
    HelperExitedError,
    InputHelper,
    KeyName,
    ModifierName,
    suggest_combination,
)
from input_helper._ending import exited_or_zombie

SOURCE = Path(__file__).resolve().parents[1] / "src"
# 16 s of the helper's own pauses: only an ended helper stops that early.
LONG_TEXT = "x" * 16 * 2000


def wait_until_gone(pid, seconds=10.0):
    deadline = time.monotonic() + seconds
    while not exited_or_zombie(pid) and time.monotonic() < deadline:
        time.sleep(0.02)
    return exited_or_zombie(pid)


def test_values_of_the_wrong_kind_are_refused_before_anything_is_sent(start):
    sent = []
    helper = start(trace=lambda direction, line: direction == "sent" and sent.append(line))
    cases = [
        ("a coordinate as a text", lambda: helper.move("10", 20)),
        ("a coordinate as a boolean", lambda: helper.app_at(True, 0)),
        ("a button the helper has not", lambda: helper.click(0, 0, button="back")),
        ("a button drags cannot hold", lambda: helper.drag(0, 0, 5, 5, button="right")),
        ("modifiers as a list", lambda: helper.click(0, 0, modifiers=["shift"])),
        ("a button as a number", lambda: helper.click(0, 0, button=2)),
        ("a count as a text", lambda: helper.click(0, 0, count="2")),
        ("a second point left out", lambda: helper.drag(0, 0, 5, None)),
        ("lines as a text", lambda: helper.scroll(0, 0, dy="3")),
        ("a number to type", lambda: helper.type(42)),
        ("keys as a list", lambda: helper.key(["ctrl", "a"])),
        ("no name", lambda: helper.resolve(None)),
        ("bytes for a name", lambda: helper.open(b"Files")),
    ]
    for what, call in cases:
        with pytest.raises(TypeError):
            call()
            pytest.fail(what)
    assert sent == []
    assert helper.ping() == 1


def test_cancel_ends_the_blocking_helper_mid_type_and_the_next_call_gets_a_new_one():
    helper = InputHelper(HELPER, env=HEADLESS)
    first = helper.pid
    outcome = []

    def typing():
        try:
            helper.type(LONG_TEXT)
        except Exception as error:  # noqa: BLE001: the test looks at which
            outcome.append(error)

    thread = threading.Thread(target=typing)
    thread.start()
    time.sleep(0.2)
    helper.cancel()
    thread.join(10)
    assert [type(error) for error in outcome] == [HelperCancelledError]
    assert helper.ping() == 1
    assert helper.pid != first
    assert wait_until_gone(first)
    helper.close()


def test_cancelling_an_asyncio_call_ends_the_helper_mid_type_and_the_next_call_gets_a_new_one():
    async def body():
        async with AsyncInputHelper(HELPER, env=HEADLESS) as helper:
            first = helper.pid
            typing = asyncio.ensure_future(helper.type(LONG_TEXT))
            behind = asyncio.ensure_future(helper.ping())
            await asyncio.sleep(0.2)
            typing.cancel()
            with pytest.raises(asyncio.CancelledError):
                await typing
            with pytest.raises(HelperExitedError, match='"type" was cancelled'):
                await behind
            assert await helper.ping() == 1
            assert helper.pid != first
            return first

    assert wait_until_gone(asyncio.run(body()))


def test_the_end_of_the_helpers_standard_error_is_in_its_exit(start, script):
    many = "\\n".join(f"line {i}" for i in range(1, 31))
    cases = [
        (script('echo "loader: libfoo.so.1: cannot open" >&2; exit 127'), 127,
         "loader: libfoo.so.1: cannot open"),
        (script(f'printf "{many}\\n" >&2; exit 3'), 3, "\n".join(f"line {i}" for i in range(21, 31))),
    ]
    for path, code, tail in cases:
        helper = start(path)
        with pytest.raises(HelperExitedError) as raised:
            helper.ping()
        assert raised.value.code == code
        assert raised.value.stderr == tail
        assert tail in str(raised.value)


def test_a_real_helper_whose_library_is_missing_says_so(start, tmp_path):
    # The built helper, one of its libraries renamed: the system's loader says which.
    binary = Path(HELPER).read_bytes()
    assert b"libXtst.so.6\0" in binary
    broken = tmp_path / "broken-helper"
    broken.write_bytes(binary.replace(b"libXtst.so.6\0", b"libXnone.so\0\0", 1))
    broken.chmod(0o755)
    helper = start(str(broken))
    with pytest.raises(HelperExitedError, match=r"libXnone\.so"):
        helper.ping()


# A program that ends while its helper runs: mid-type, or just after a call that timed out, with
# a helper that ignores SIGTERM.
ENDING = """
import asyncio, sys
sys.path.insert(0, {source!r})
from input_helper import AsyncInputHelper, HelperTimeoutError, InputHelper
path, client, how = sys.argv[1:]
if client == "blocking":
    helper = InputHelper(path, env={{}}, margin=0.2)
    def call(request):
        try:
            helper.request(**request)
        except HelperTimeoutError:
            pass
else:
    loop = asyncio.new_event_loop()
    helper = loop.run_until_complete(AsyncInputHelper.start(path, env={{}}, margin=0.2))
    def call(request):
        try:
            loop.run_until_complete(helper.request(**request))
        except HelperTimeoutError:
            pass
        except asyncio.TimeoutError:
            pass
print(helper.pid, flush=True)
if how == "after a timeout":
    call({{"cmd": "ping"}})
else:
    thread_call = {{"cmd": "type", "text": "x" * 16 * 2000}}
    if client == "blocking":
        import threading
        threading.Thread(target=call, args=(thread_call,), daemon=True).start()
        import time; time.sleep(0.3)
    else:
        loop.run_until_complete(asyncio.wait([loop.create_task(helper.request(**thread_call))], timeout=0.3))
if how == "by an exception":
    raise RuntimeError("the parent failed")
"""


@pytest.mark.parametrize("client", ["blocking", "asyncio"])
@pytest.mark.parametrize("how", ["by returning", "by an exception", "after a timeout"])
def test_a_program_that_ends_leaves_no_helper(client, how, script):
    path = HELPER
    if how == "after a timeout":
        path = script("trap '' TERM\nwhile :; do sleep 0.05; done")
    program = ENDING.format(source=str(SOURCE))
    run = subprocess.run([sys.executable, "-c", program, path, client, how],
                         capture_output=True, text=True, timeout=30)
    pid = int(run.stdout.split()[0])
    assert wait_until_gone(pid), f"helper {pid} still runs; {run.stderr}"


def test_a_blocking_client_nothing_refers_to_ends_its_helper():
    helper = InputHelper(HELPER, env=HEADLESS)
    pid = helper.pid
    del helper
    gc.collect()
    assert wait_until_gone(pid)


def test_the_key_names_are_the_schemas_and_the_helper_knows_every_one(start):
    assert list(KEY_NAMES) == SCHEMA["$defs"]["keyName"]["enum"]
    assert list(MODIFIER_NAMES) == SCHEMA["$defs"]["modifierName"]["enum"]
    assert typing.get_args(KeyName) == KEY_NAMES
    assert typing.get_args(ModifierName) == MODIFIER_NAMES
    check = subprocess.run([sys.executable, str(REPO / "scripts" / "key-names"), "--check"],
                           capture_output=True, text=True)
    assert check.returncode == 0, check.stdout
    helper = start()
    for keys in [*KEY_NAMES, *(f"{modifier}+a" for modifier in MODIFIER_NAMES)]:
        helper.key(keys)


SUGGESTIONS = [
    ("Ctrl+A", "ctrl+a"),
    ("enter", "return"),
    ("esc", "escape"),
    ("cmd+Shift+T", "cmd+shift+t"),
    ("control+retrun", "ctrl+return"),
    ("option+arrowleft", "alt+left"),
    ("shift+F5", "shift+f5"),
    ("pgdn", "pagedown"),
    # Nothing near: no guess.
    ("nokey", None),
    ("ctrl+ä", None),
    ("hyper+a", None),
    ("", None),
]


def test_an_unknown_combination_comes_with_the_nearest_valid_one(start):
    assert [suggest_combination(keys) for keys, _ in SUGGESTIONS] == [s for _, s in SUGGESTIONS]
    helper = start()
    with pytest.raises(CommandError) as raised:
        helper.key("Ctrl+A")
    assert raised.value.error == "unknown key combination"
    assert raised.value.suggestion == "ctrl+a"
    assert str(raised.value) == 'unknown key combination (did you mean "ctrl+a"?)'
    with pytest.raises(CommandError) as raised:
        helper.key("nokey")
    assert (raised.value.suggestion, str(raised.value)) == (None, "unknown key combination")
