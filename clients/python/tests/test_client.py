"""Both clients against the built helper, with no display: every method, the errors, the
helper's exit and restart, time limits, closing, finding the helper."""
import json
import math
import os
import time

import pytest
from conftest import HEADLESS, HELPER, ON_MAC, posts_input, schema_of

from input_helper import (
    ERROR_TEXTS,
    CommandError,
    HelperError,
    HelperExitedError,
    HelperTimeoutError,
    InputHelper,
    InstalledApp,
    Point,
    Resolved,
)
from input_helper._protocol import helper_duration


# What a command answers about the desktop: headless, as the cases say; on a Mac, whatever that
# Mac's desktop is, which only the schema holds.
DESKTOPS = object()


def desktop(headless_answer):
    return DESKTOPS if ON_MAC else headless_answer


@posts_input
def test_every_command_answers_with_its_result(start):
    lines = []
    helper = start(trace=lambda direction, line: lines.append((direction, json.loads(line))))
    cases = [
        ("ping", lambda: helper.ping(), 1),
        ("perms", lambda: helper.perms(), desktop(False)),
        ("promptAccessibility", lambda: helper.prompt_accessibility(), desktop(False)),
        ("frontmost", lambda: helper.frontmost(), desktop(None)),
        ("appAt", lambda: helper.app_at(10, 20), desktop(None)),
        ("secureFocus", lambda: helper.secure_focus(), desktop(False)),
        ("apps", lambda: helper.apps(), desktop([])),
        ("resolve", lambda: helper.resolve("no such application"), Resolved(False, None)),
        ("move", lambda: helper.move(1.5, -2), None),
        ("click", lambda: helper.click(1, 2, button="right", count=2), None),
        ("drag", lambda: helper.drag(0, 0, 100, 50), None),
        ("scroll", lambda: helper.scroll(5, 5, dy=-3), None),
        ("type", lambda: helper.type("héllo 👋\nworld"), None),
        ("key", lambda: helper.key("cmd+shift+t"), None),
        ("click", lambda: helper.click(3, 4, button="middle", modifiers="shift"), None),
        ("drag", lambda: helper.drag(0, 0, 9, 9, button="middle", modifiers="cmd+alt"), None),
        ("screens", lambda: helper.screens(), desktop([])),
        ("pointer", lambda: helper.pointer(), desktop(Point(0, 0))),
    ]
    for name, call, expected in cases:
        answer = call()
        assert expected is DESKTOPS or answer == expected, name
    # The trace heard each request and then its reply, which carries the request's id.
    heard = [(direction, message.get("cmd")) for direction, message in lines]
    assert heard == [pair for name, _, _ in cases for pair in (("sent", name), ("received", None))]
    assert all(lines[i][1]["id"] == lines[i + 1][1]["id"] for i in range(0, len(lines), 2))


def test_failures_carry_their_error_text_and_the_helper_goes_on(start):
    helper = start()
    cases = [
        ("key", lambda: helper.key("cmd+nosuchkey"), "unknown key combination"),
        ("key", lambda: helper.key(""), "unknown key combination"),
        ("click", lambda: helper.click(1, 1, modifiers="shift+a"), "unknown key combination"),
        ("open", lambda: helper.open("no such application"), "no app with that name is installed"),
        ("Ping", lambda: helper.request("Ping"), "unknown command"),
    ]
    for command, call, text in cases:
        with pytest.raises(CommandError) as caught:
            call()
        assert isinstance(caught.value, HelperError)
        error = caught.value
        assert (error.command, error.error, str(error)) == (command, text, text)
        assert text in ERROR_TEXTS
        assert helper.ping() == 1


@pytest.mark.skipif(ON_MAC, reason="applications are desktop entries on Linux alone")
def test_a_failed_launch_names_the_application(start, tmp_path):
    (tmp_path / "applications").mkdir()
    (tmp_path / "applications" / "broken.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Broken\nExec=/nonexistent/broken\n"
    )
    environment = {**HEADLESS, "XDG_DATA_HOME": str(tmp_path),
                   "XDG_DATA_DIRS": str(tmp_path / "none")}
    helper = start(env=environment)
    with pytest.raises(CommandError) as caught:
        helper.open("broken")
    error = caught.value
    assert (error.command, error.error) == ("open", "the application could not be launched")
    assert error.app == InstalledApp(name="Broken", bundle_id="broken")
    with pytest.raises(CommandError) as caught:
        helper.open("no such application")
    assert caught.value.app is None


def test_values_json_cannot_carry_are_refused_before_the_helper_sees_them(start):
    helper = start()
    for call in [
        lambda: helper.type("lone \ud800 surrogate"),
        lambda: helper.key("\udc00"),
        lambda: helper.move(math.nan, 0),
        lambda: helper.click(0, math.inf),
        # An integer beyond a double's range: the helper's reader cannot take the line at all.
        lambda: helper.scroll(0, 0, dy=10**400),
    ]:
        with pytest.raises(ValueError):
            call()
    assert helper.ping() == 1


def test_every_reply_is_the_one_its_command_has():
    requests = [
        ("ping", {}),
        ("perms", {}),
        ("promptAccessibility", {}),
        ("frontmost", {}),
        ("appAt", {"x": 1, "y": 2}),
        ("secureFocus", {}),
        ("apps", {}),
        ("resolve", {"name": "nothing"}),
        ("move", {"x": 1, "y": 2}),
        ("click", {"x": 1, "y": 2, "count": 3}),
        ("drag", {"x": 1, "y": 2, "x2": 3, "y2": 4}),
        ("scroll", {"x": 1, "y": 2, "dx": 1}),
        ("type", {"text": "abc"}),
        ("key", {"keys": "a"}),
    ]
    with InputHelper(HELPER, env=HEADLESS) as helper:
        for cmd, fields in requests:
            reply = helper.request(cmd, **fields)
            assert not list(schema_of(f"{cmd}Reply").iter_errors(reply)), (cmd, reply)
            assert not list(schema_of("request").iter_errors({"cmd": cmd, "id": 1, **fields}))


def test_an_exit_fails_the_call_in_flight(start, script):
    helper = start(script("read -r line; kill -9 $$"))
    with pytest.raises(HelperExitedError) as caught:
        helper.ping()
    assert (caught.value.code, caught.value.signal) == (None, "SIGKILL")
    with pytest.raises(HelperExitedError):
        helper.ping()


def wait_until(condition):
    deadline = time.monotonic() + 10
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.01)
    return condition()


@pytest.mark.parametrize("restart", [False, True])
def test_a_helper_that_exited_is_started_again_only_when_asked(start, restart):
    helper = start(restart=restart)
    first = helper.pid
    os.kill(first, 9)
    assert wait_until(lambda: helper.pid is None)
    if restart:
        assert helper.ping() == 1
        assert helper.pid not in (None, first)
    else:
        with pytest.raises(HelperExitedError):
            helper.ping()


def test_a_helper_that_does_not_answer_is_ended(start, script):
    helper = start(script("exec cat >/dev/null"), margin=0.05)
    with pytest.raises(HelperTimeoutError) as caught:
        helper.ping()
    assert caught.value.command == "ping"
    with pytest.raises(HelperExitedError):
        helper.ping()


@pytest.mark.parametrize(
    "body, signal",
    [("exec sleep 1000", "SIGTERM"), ("trap '' TERM; while :; do sleep 0.05; done", "SIGKILL")],
)
def test_a_helper_that_does_not_answer_is_asked_to_end_before_it_is_killed(
    start, script, body, signal
):
    # SIGTERM lets the helper release what it holds down; one that ignores it is killed.
    helper = start(script(body), margin=0.05)
    with pytest.raises(HelperTimeoutError):
        helper.ping()
    assert wait_until(lambda: helper.pid is None)
    with pytest.raises(HelperExitedError) as caught:
        helper.ping()
    assert caught.value.signal == signal


def test_after_a_late_reply_the_next_call_goes_to_a_new_helper_when_restarting(
    start, script, tmp_path
):
    # The first run answers nothing and ignores SIGTERM, so it takes its time to end.
    ran = tmp_path / "ran"
    body = f'if [ -e "{ran}" ]; then exec "{HELPER}"; fi\ntouch "{ran}"\n'
    body += "trap '' TERM\nwhile :; do sleep 0.05; done"
    helper = start(script(body), margin=1.0, restart=True)
    with pytest.raises(HelperTimeoutError):
        helper.ping()
    assert helper.ping() == 1


def test_time_limits_cover_the_helpers_own_pauses_and_the_launch_wait():
    cases = [
        ({"cmd": "ping"}, 0),
        ({"cmd": "click"}, 110),
        ({"cmd": "click", "count": 2.9}, 190),
        ({"cmd": "click", "count": 7}, 270),
        ({"cmd": "click", "count": -5}, 110),
        ({"cmd": "drag"}, 280),
        ({"cmd": "scroll"}, 30),
        ({"cmd": "type", "text": ""}, 0),
        ({"cmd": "type", "text": "x" * 16}, 8),
        # 12 ms for each UTF-16 unit outside ASCII, an emoji two, on top of 8 ms a chunk; a pair
        # the 16th unit would split starts the next chunk.
        ({"cmd": "type", "text": "x" * 15 + "👋"}, 16 + 24),
        ({"cmd": "type", "text": "x" * 15 + "👋" + "x" * 15}, 24 + 24),
        ({"cmd": "type", "text": "👋" * 8}, 8 + 192),
        ({"cmd": "type", "text": "x" * 16 + "é"}, 16 + 12),
        ({"cmd": "type", "text": "中" * 4000}, 2000 + 48000),
        ({"cmd": "key", "keys": "a"}, 20),
        ({"cmd": "open", "name": "x"}, 10000),
    ]
    for request, ms in cases:
        assert helper_duration(request) == pytest.approx(ms / 1000), request


def test_close_ends_the_helper_and_later_calls_fail(start):
    helper = start()
    assert helper.ping() == 1
    helper.close()
    assert helper.pid is None
    with pytest.raises(HelperExitedError, match="closed"):
        helper.ping()
    helper.close()


def test_a_helper_that_cannot_be_started(start):
    with pytest.raises(HelperExitedError, match="could not run"):
        start("/nonexistent/input-helper")


def test_the_helper_is_found_through_the_variable_or_the_path_of_this_process(start, monkeypatch):
    for parent in [
        {"INPUT_HELPER_PATH": HELPER, "PATH": "/nonexistent"},
        {"INPUT_HELPER_PATH": "", "PATH": f"/nonexistent:{os.path.dirname(HELPER)}"},
    ]:
        for name, value in parent.items():
            monkeypatch.setenv(name, value)
        # The helper's own environment names neither, and must not be where it is looked up.
        helper = start(None, env={"DISPLAY": ":4242"})
        assert os.path.realpath(helper.path) == os.path.realpath(HELPER)
        assert helper.ping() == 1


def test_every_place_searched_is_named_when_there_is_no_helper(start, monkeypatch):
    monkeypatch.setenv("INPUT_HELPER_PATH", "")
    monkeypatch.setenv("PATH", "/nonexistent/a:/nonexistent/b")
    with pytest.raises(HelperExitedError) as raised:
        start(None, env={"INPUT_HELPER_PATH": HELPER, "PATH": os.path.dirname(HELPER)})
    for place in ["INPUT_HELPER_PATH", "input_helper/bin/input-helper", "/nonexistent/a:/nonexistent/b"]:
        assert place in str(raised.value)