#!/usr/bin/env python3
"""Smoke test of the helper on a real Mac: what only a Mac can settle.

Run it from a terminal that is trusted for accessibility (System Settings, Privacy & Security,
Accessibility) and allowed Input Monitoring (for the event recorder), after `bash scripts/test`:

    python3 tests/macos/smoke.py [BUILD_FOLDER]      # default: build

Cases that post events or read other applications' elements are skipped where the terminal is
not trusted (on a hosted runner, say); the others still run.

It opens and quits Calculator and TextEdit, types into new TextEdit documents, clicks and scrolls
inside them, and puts up two small dialogs: leave the Mac alone while it runs (about a minute).
It prints one line per case: PASS, FAIL, INFO (a measurement, not a verdict) or SKIP
(the runner does not allow it), and ends non-zero when a case failed.

    python3 tests/macos/smoke.py --check             # any system: checks the case table only
"""

import json
import os
import platform
import selectors
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from typing import Callable

# The helper's fifteen commands and the request fields it reads.
COMMANDS = {
    "ping", "perms", "promptAccessibility", "frontmost", "appAt", "secureFocus", "apps",
    "resolve", "open", "move", "click", "drag", "scroll", "type", "key",
}
FIELDS = {"id", "cmd", "x", "y", "x2", "y2", "button", "count", "dx", "dy", "text", "keys", "name"}

# The bound the helper puts on one accessibility read of another application, in seconds.
MESSAGING_TIMEOUT = 1.0
# Event types and flags as CoreGraphics numbers them.
LEFT_DOWN, LEFT_UP, RIGHT_DOWN, RIGHT_UP, KEY_DOWN, KEY_UP, SCROLL = 1, 2, 3, 4, 10, 11, 22
CMD, SHIFT, CTRL, ALT, FN = 0x100000, 0x20000, 0x40000, 0x80000, 0x800000
FIXTURE_ID = "org.example.InputHelperSmoke"


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def expect(condition, detail):
    if not condition:
        raise Failure(detail)


class Helper:
    """The built helper behind its pipes, one request and one reply at a time."""

    def __init__(self, path, trace=None):
        env = {**os.environ, "INPUT_HELPER_TRACE": trace} if trace else None
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, env=env)
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.process.stdout, selectors.EVENT_READ)
        self.next_id = 1

    def ask(self, request, timeout=15.0):
        """Sends one request; answers (reply, seconds until it came)."""
        request = {"id": self.next_id, **request}
        self.next_id += 1
        started = time.monotonic()
        self.process.stdin.write((json.dumps(request) + "\n").encode())
        self.process.stdin.flush()
        if not self.selector.select(timeout):
            raise Failure(f"no reply to {request} within {timeout} s")
        line = self.process.stdout.readline()
        seconds = time.monotonic() - started
        reply = json.loads(line)
        expect(reply.get("id") == request["id"], f"reply {reply} to {request}")
        return reply, seconds

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=20)


class Recorder:
    """The listen-only event tap (event_recorder) as a list of the events it has seen."""

    def __init__(self, path):
        self.process = subprocess.Popen([path], stdout=subprocess.PIPE)
        # Read from the descriptor itself: a Python stream in non-blocking mode raises, rather
        # than answering nothing, when no event has come since the last look.
        self.fd = self.process.stdout.fileno()
        self.buffer = b""
        while b"\n" not in self.buffer:
            chunk = os.read(self.fd, 65536)
            if not chunk:
                break
            self.buffer += chunk
        first, _, self.buffer = self.buffer.partition(b"\n")
        first = json.loads(first or b"{}")
        if "ready" not in first:
            self.process.wait()
            raise Skip(first.get("error", "the event recorder did not start"))
        os.set_blocking(self.fd, False)

    def take(self, pid, settle=0.3):
        """The events posted by `pid` since the last call, after a moment for the last to arrive."""
        time.sleep(settle)
        while True:
            try:
                chunk = os.read(self.fd, 65536)
            except BlockingIOError:
                break
            if not chunk:
                break
            self.buffer += chunk
        *lines, self.buffer = self.buffer.split(b"\n")
        events = [json.loads(line) for line in lines if line]
        return [e for e in events if e["pid"] == pid] or events

    def close(self):
        self.process.terminate()
        self.process.wait()


def osascript(script, timeout=20):
    result = subprocess.run(["osascript", "-e", script], capture_output=True, text=True,
                            timeout=timeout)
    return result.stdout.strip()


def quit_app(name):
    osascript(f'tell application "{name}" to quit saving no')
    time.sleep(1.0)


def names(reply):
    return [app["name"] for app in reply.get("apps", [])]


def wait_until(check, seconds):
    """Polls `check` until it holds or `seconds` pass; answers the seconds taken, or None."""
    started = time.monotonic()
    while time.monotonic() - started < seconds:
        if check():
            return time.monotonic() - started
        time.sleep(0.05)
    return None


def textedit_document(text=""):
    """A fresh TextEdit document, frontmost, holding `text`; answers its window's centre."""
    osascript('tell application "TextEdit" to activate\n'
              f'tell application "TextEdit" to make new document with properties {{text:"{text}"}}')
    time.sleep(1.0)
    bounds = osascript('tell application "TextEdit" to get bounds of front window')
    left, top, right, bottom = (int(v) for v in bounds.split(", "))
    return (left + right) / 2, (top + bottom) / 2


def textedit_text():
    return osascript('tell application "TextEdit" to get text of front document')


@dataclass
class Context:
    helper: Helper
    build: str
    recorder: Recorder = None
    scratch: str = ""
    notes: list = field(default_factory=list)


# The cases. Each answers a one-line detail; a Failure or Skip says why it did not pass.

def launch_not_running(c):
    quit_app("Calculator")
    reply, seconds = c.helper.ask({"cmd": "open", "name": "Calculator"})
    expect(reply["ok"] and seconds < 10, f"{reply} after {seconds:.2f} s")
    listed = wait_until(lambda: "Calculator" in names(c.helper.ask({"cmd": "apps"})[0]), 1.0)
    expect(listed is not None, "Calculator not in \"apps\" within 1 s of the reply")
    quit_app("Calculator")
    return f"reply after {seconds:.2f} s, listed {listed:.2f} s later"


def launch_empty_bundle(c):
    folder = os.path.expanduser("~/Applications/InputHelperSmokeEmpty.app")
    os.makedirs(folder)
    try:
        reply, seconds = c.helper.ask({"cmd": "open", "name": "InputHelperSmokeEmpty"})
    finally:
        os.rmdir(folder)
    # The system refuses a bundle with nothing in it: a failed launch, still naming the bundle.
    expect(not reply["ok"] and reply.get("error") == "the application could not be launched"
           and "app" in reply and seconds < 5, f"{reply} after {seconds:.2f} s")
    return f"reply after {seconds:.2f} s: {reply['app']}"


def activation(c):
    textedit_document()
    osascript('tell application "System Events" to set visible of process "TextEdit" to false')
    osascript('tell application "Finder" to activate')
    time.sleep(0.5)
    reply, _ = c.helper.ask({"cmd": "open", "name": "TextEdit"})
    time.sleep(0.3)
    front = c.helper.ask({"cmd": "frontmost"})[0]["app"].get("name")
    return f"macOS {platform.mac_ver()[0]}: frontmost 300 ms after \"open\" is {front}"


def freshness(c):
    quit_app("Calculator")
    subprocess.run(["open", "-a", "Calculator"], check=True)
    started = wait_until(lambda: "Calculator" in names(c.helper.ask({"cmd": "apps"})[0]), 5.0)
    expect(started is not None, "a started Calculator never appears in \"apps\"")
    front = wait_until(
        lambda: c.helper.ask({"cmd": "frontmost"})[0]["app"].get("name") == "Calculator", 5.0)
    expect(front is not None, "a started Calculator never becomes \"frontmost\"")
    x, y = textedit_document()
    c.helper.ask({"cmd": "click", "x": x, "y": y})
    clicked = wait_until(
        lambda: c.helper.ask({"cmd": "frontmost"})[0]["app"].get("name") == "TextEdit", 2.0)
    expect(clicked is not None, "a clicked TextEdit never becomes \"frontmost\"")
    quit_app("Calculator")
    gone = wait_until(lambda: "Calculator" not in names(c.helper.ask({"cmd": "apps"})[0]), 5.0)
    expect(gone is not None, "a quit Calculator stays in \"apps\"")
    return (f"started seen after {started:.2f} s, frontmost {front:.2f} s, clicked {clicked:.2f} s,"
            f" quit {gone:.2f} s")


def pid(c):
    return c.helper.process.pid


def double_click(c):
    x, y = textedit_document()
    c.recorder.take(pid(c))
    c.helper.ask({"cmd": "click", "x": x, "y": y, "count": 2})
    seen = [(e["type"], e["click"]) for e in c.recorder.take(pid(c)) if e["type"] in (1, 2)]
    expect(seen == [(1, 1), (2, 1), (1, 2), (2, 2)], f"saw {seen}")
    return "left down/up with click states 1, 1, 2, 2"


def right_click(c):
    x, y = textedit_document()
    c.recorder.take(pid(c))
    c.helper.ask({"cmd": "click", "x": x, "y": y, "button": "right"})
    seen = [(e["type"], e["button"]) for e in c.recorder.take(pid(c)) if e["type"] in (3, 4)]
    osascript('tell application "System Events" to key code 53')  # close the context menu
    expect(seen == [(RIGHT_DOWN, 1), (RIGHT_UP, 1)], f"saw {seen}")
    return "right down and up, button 1"


def scroll(c):
    lines = "\\n".join(f"line {i}" for i in range(300))
    x, y = textedit_document(lines)
    osascript('tell application "System Events" to key code 119')  # End: to the bottom
    time.sleep(0.3)
    bar = ('tell application "System Events" to get value of scroll bar 1 of scroll area 1'
           ' of window 1 of process "TextEdit"')
    before = osascript(bar)
    c.recorder.take(pid(c))
    c.helper.ask({"cmd": "scroll", "x": x, "y": y, "dy": 3})
    seen = [(e["axis1"], e["axis2"]) for e in c.recorder.take(pid(c)) if e["type"] == SCROLL]
    after = osascript(bar)
    expect(seen == [(3, 0)], f"saw {seen}")
    return f"axis 1 = 3; the vertical scroller went from {before} to {after}"


def combination_flags(c):
    osascript('tell application "Finder" to activate')
    time.sleep(0.5)
    c.recorder.take(pid(c))
    c.helper.ask({"cmd": "key", "keys": "cmd+shift+t"})
    seen = [(e["type"], e["key"], e["flags"] & (CMD | SHIFT | CTRL | ALT | FN))
            for e in c.recorder.take(pid(c)) if e["type"] in (KEY_DOWN, KEY_UP)]
    c.helper.ask({"cmd": "key", "keys": "cmd+shift+t"})  # Finder's tab bar back as it was
    expect(seen == [(KEY_DOWN, 17, CMD | SHIFT), (KEY_UP, 17, CMD | SHIFT)], f"saw {seen}")
    return "key 17 down and up with Command and Shift only"


def typing_with_shift_held(c):
    textedit_document()
    osascript('tell application "System Events" to key down shift')
    try:
        c.recorder.take(pid(c))
        c.helper.ask({"cmd": "type", "text": "abc"})
        flags = {e["flags"] & (CMD | SHIFT | CTRL | ALT | FN)
                 for e in c.recorder.take(pid(c)) if e["type"] == KEY_DOWN}
    finally:
        osascript('tell application "System Events" to key up shift')
    time.sleep(0.3)
    text = textedit_text()
    expect(text == "abc", f"TextEdit holds {text!r}; the key events carried flags {flags}")
    return f"TextEdit holds 'abc'; the key events carried flags {sorted(flags)}"


def typing_split_pair(c):
    textedit_document()
    # 15 characters of one unit each, then one of two: its surrogates fall in two chunks.
    want = ("\u00e9\u00f1\u00fc\u00df\u0434\u0436\u03bb\u03c9\u4e2d\u6587\u3042\u30a2"
            "\uac00\u05d0\u0627\U0001F600")
    c.helper.ask({"cmd": "type", "text": want})
    time.sleep(0.3)
    text = textedit_text()
    expect(text == want, f"TextEdit holds {text!r}")
    return "15 BMP characters and an emoji split across two chunks arrive whole"


def resolve_identifier(c):
    bundle = os.path.join(os.path.expanduser("~/Applications"), "SmokeFixtureNamed.app")
    os.makedirs(os.path.join(bundle, "Contents"), exist_ok=True)
    with open(os.path.join(bundle, "Contents", "Info.plist"), "w") as plist:
        plist.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
                    f"<key>CFBundleIdentifier</key><string>{FIXTURE_ID}</string>"
                    "<key>CFBundleName</key><string>SmokeFixture</string>"
                    "<key>CFBundlePackageType</key><string>APPL</string></dict></plist>\n")
    lsregister = ("/System/Library/Frameworks/CoreServices.framework/Frameworks/"
                  "LaunchServices.framework/Support/lsregister")
    subprocess.run([lsregister, "-f", bundle], check=False)
    try:
        answers = [c.helper.ask({"cmd": "resolve", "name": name})[0]
                   for name in (FIXTURE_ID, FIXTURE_ID.upper())]
    finally:
        subprocess.run([lsregister, "-u", bundle], check=False)
        shutil.rmtree(bundle, ignore_errors=True)
    found = [a["found"] for a in answers]
    expect(found[0] == found[1] and answers[0]["app"] == answers[1]["app"], f"{answers}")
    return f"both capitalisations: found {found[0]}, {answers[0]['app']}"


def dialog(hidden):
    answer = " with hidden answer" if hidden else ""
    return subprocess.Popen(["osascript", "-e", "tell application \"System Events\"\nactivate\n"
                             f"display dialog \"smoke\" default answer \"\"{answer}\nend tell"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def secure_focus(c):
    seen = []
    for hidden in (True, False):
        shown = dialog(hidden)
        time.sleep(1.5)
        seen.append(c.helper.ask({"cmd": "secureFocus"})[0]["secure"])
        osascript('tell application "System Events" to key code 53')  # Escape
        shown.wait(timeout=10)
    expect(seen == [True, False], f"password field, plain field: {seen}")
    return "true in a password field, false in a plain one"


def stalled_application(c):
    x, y = textedit_document()
    target = int(osascript('tell application "System Events" to get unix id of process "TextEdit"'))
    trace = os.path.join(c.scratch, "trace")
    helper = Helper(os.path.join(c.build, "input-helper"), trace=trace)
    os.kill(target, signal.SIGSTOP)
    try:
        secure, secure_seconds = helper.ask({"cmd": "secureFocus"})
        owner, owner_seconds = helper.ask({"cmd": "appAt", "x": x, "y": y})
    finally:
        os.kill(target, signal.SIGCONT)
        helper.close()
    bound = 3 * MESSAGING_TIMEOUT + 0.5
    expect(secure_seconds < bound and owner_seconds < bound,
           f"secureFocus after {secure_seconds:.2f} s, appAt after {owner_seconds:.2f} s")
    with open(trace) as lines:
        unanswered = sum("no answer within the messaging timeout" in line for line in lines)
    expect(unanswered > 0, "the trace names no read that ran out")
    return (f"secureFocus {secure['secure']} after {secure_seconds:.2f} s, appAt"
            f" {owner['app'].get('name')} after {owner_seconds:.2f} s with TextEdit stopped;"
            f" {unanswered} reads traced as unanswered")


# Each command once, with a breakpoint on the function the runtime calls when an object is
# autoreleased with no pool in place (only while OBJC_DEBUG_MISSING_POOLS is set: otherwise it
# quietly makes a pool that is never drained). Points are put inside a TextEdit document.
UNKNOWN_COMMAND = "nothing"
ONCE_EACH = [
    {"cmd": "ping"}, {"cmd": "perms"}, {"cmd": "promptAccessibility"}, {"cmd": "frontmost"},
    {"cmd": "appAt", "x": 0, "y": 0}, {"cmd": "secureFocus"}, {"cmd": "apps"},
    {"cmd": "resolve", "name": "Finder"}, {"cmd": "open", "name": "TextEdit"},
    {"cmd": "move", "x": 0, "y": 0}, {"cmd": "click", "x": 0, "y": 0},
    {"cmd": "drag", "x": 0, "y": 0, "x2": 0, "y2": 0}, {"cmd": "scroll", "x": 0, "y": 0, "dy": 1},
    {"cmd": "type", "text": "x"}, {"cmd": "key", "keys": "left"}, {"cmd": UNKNOWN_COMMAND},
]


def no_pool_left_out(c):
    if not shutil.which("lldb"):
        raise Skip("no lldb")
    x, y = textedit_document()
    placed = [{**r, **{k: x if k in ("x", "x2") else y for k in r if k in ("x", "y", "x2", "y2")}}
              for r in ONCE_EACH]
    requests = os.path.join(c.scratch, "requests")
    with open(requests, "w") as f:
        f.writelines(json.dumps(r) + "\n" for r in placed)
    helper = os.path.join(c.build, "input-helper")
    run = subprocess.run(
        ["lldb", "--batch", "-o", "breakpoint set -n objc_autoreleaseNoPool -G true",
         "-o", f"process launch -v OBJC_DEBUG_MISSING_POOLS=YES -i {requests}"
                f" -o {os.path.join(c.scratch, 'replies')}",
         "-o", "breakpoint list", helper],
        capture_output=True, text=True, timeout=120)
    hits = [line for line in run.stdout.splitlines() if "hit count" in line]
    expect("libobjc" in run.stdout, "the breakpoint found no objc_autoreleaseNoPool in libobjc")
    expect(hits and all("hit count = 0" in line for line in hits), run.stdout[-600:])
    with open(os.path.join(c.scratch, "replies")) as f:
        replies = f.read().splitlines()
    expect(len(replies) == len(ONCE_EACH), f"{len(replies)} replies to {len(ONCE_EACH)} requests")
    return f"{len(ONCE_EACH)} commands, objc_autoreleaseNoPool never reached"


@dataclass
class Case:
    name: str
    settles: str
    requests: list
    run: Callable
    recorder: bool = False  # needs the event recorder
    trusted: bool = False  # needs the terminal's accessibility trust (posts events, reads elements)
    measures: bool = False  # reports what it finds rather than judging it


CASES = [
    Case("launch-not-running",
         "\"open\" launches an application that is not running, replies \"ok\" true well inside"
         " 10 s, and \"apps\" lists it within a second",
         [{"cmd": "open", "name": "Calculator"}, {"cmd": "apps"}], launch_not_running),
    Case("launch-empty-bundle",
         "\"open\" of an empty folder named like an application: the failed launch is reported"
         " at once, so the reply does not wait out the 10 s",
         [{"cmd": "open", "name": "InputHelperSmokeEmpty"}], launch_empty_bundle),
    Case("activation",
         "what \"open\" of a running, hidden application in the background does with"
         " activation options 0 on this macOS (measured, not judged)",
         [{"cmd": "open", "name": "TextEdit"}, {"cmd": "frontmost"}], activation, measures=True),
    Case("freshness",
         "\"apps\" and \"frontmost\" follow an application that starts, is clicked and quits"
         " while the helper runs",
         [{"cmd": "apps"}, {"cmd": "frontmost"}, {"cmd": "click", "x": 1, "y": 1}], freshness,
         trusted=True),
    Case("double-click",
         "a double click arrives as left down/up with click states 1, 1, 2, 2",
         [{"cmd": "click", "x": 1, "y": 1, "count": 2}], double_click, recorder=True, trusted=True),
    Case("right-click",
         "\"button\" \"right\" posts the right-button event types",
         [{"cmd": "click", "x": 1, "y": 1, "button": "right"}], right_click, recorder=True,
         trusted=True),
    Case("scroll",
         "\"dy\" 3 arrives as 3 lines on axis 1, and which way the content moves",
         [{"cmd": "scroll", "x": 1, "y": 1, "dy": 3}], scroll, recorder=True, trusted=True),
    Case("combination-flags",
         "\"cmd+shift+t\" arrives as key 17 with exactly Command and Shift set",
         [{"cmd": "key", "keys": "cmd+shift+t"}], combination_flags, recorder=True, trusted=True),
    Case("typing-with-shift-held",
         "typed text arrives as sent while the user holds Shift",
         [{"cmd": "type", "text": "abc"}], typing_with_shift_held, recorder=True, trusted=True),
    Case("typing-split-pair",
         "15 BMP characters and an emoji (its surrogates split between two chunks) appear in"
         " TextEdit exactly",
         [{"cmd": "type", "text": "x"}], typing_split_pair, trusted=True),
    Case("resolve-identifier",
         "\"resolve\" of a bundle identifier in two capitalisations, the application not"
         " running: whether the workspace lookup of the lower-cased identifier finds it",
         [{"cmd": "resolve", "name": FIXTURE_ID}], resolve_identifier),
    Case("secure-focus",
         "\"secureFocus\" is true in a password field and false in a plain one",
         [{"cmd": "secureFocus"}], secure_focus, trusted=True),
    Case("stalled-application",
         "with the frontmost application stopped, \"secureFocus\" and \"appAt\" reply within"
         " the messaging timeout instead of the system's default, and the trace names the reads"
         " that ran out",
         [{"cmd": "secureFocus"}, {"cmd": "appAt", "x": 1, "y": 1}], stalled_application,
         trusted=True),
    Case("no-pool-left-out",
         "no command autoreleases an object outside a pool (objc_autoreleaseNoPool under lldb)",
         ONCE_EACH, no_pool_left_out),
]


def table_problems(cases):
    """What is wrong with the case table; checked on every system by the test suite."""
    problems = []
    seen = set()
    for case in cases:
        if not case.name or case.name in seen:
            problems.append(f"case name {case.name!r} is empty or repeated")
        seen.add(case.name)
        if len(case.settles) < 20:
            problems.append(f"{case.name}: say what the case settles")
        if not callable(case.run):
            problems.append(f"{case.name}: no function to run")
        if not case.requests:
            problems.append(f"{case.name}: no request")
        for request in case.requests:
            if not isinstance(request, dict) or set(request) - FIELDS:
                problems.append(f"{case.name}: {request} has a field the helper does not read")
            elif request.get("cmd") not in COMMANDS | {UNKNOWN_COMMAND}:
                problems.append(f"{case.name}: {request} is not one of the helper's commands")
            else:
                json.dumps(request)
    missing = COMMANDS - {r["cmd"] for r in ONCE_EACH}
    if missing:
        problems.append(f"no-pool-left-out leaves out {sorted(missing)}")
    return problems


def recorder_problems():
    """What is wrong with reading the recorder, against a stand-in that prints as it does; checked
    on every system by the test suite."""
    with tempfile.TemporaryDirectory() as folder:
        stand_in = os.path.join(folder, "event_recorder")
        with open(stand_in, "w") as file:
            file.write("#!/bin/sh\nprintf '{\"ready\":true}\\n{\"type\":1,\"pid\":7}\\n'\n"
                       "exec sleep 60\n")
        os.chmod(stand_in, 0o755)
        recorder = Recorder(stand_in)
        try:
            seen = []
            deadline = time.monotonic() + 10
            while not seen and time.monotonic() < deadline:
                seen = recorder.take(7, settle=0.01)
            if seen != [{"type": 1, "pid": 7}]:
                return [f"the recorder's first event was read as {seen}"]
            # Nothing new has come: an empty list, not an error.
            again = recorder.take(7, settle=0)
            if again != []:
                return [f"with no new event the recorder gave {again}"]
        except Exception as error:
            return [f"reading the recorder failed: {error!r}"]
        finally:
            recorder.close()
    return []


def main(argv):
    if argv[1:2] == ["--check"]:
        problems = table_problems(CASES) + recorder_problems()
        for problem in problems:
            print(problem)
        print(f"{len(CASES)} cases, {len(problems)} problems")
        return 1 if problems else 0
    if sys.platform != "darwin":
        print("the smoke test runs on macOS; --check checks its table anywhere")
        return 2
    build = os.path.abspath(argv[1] if len(argv) > 1 else "build")
    helper = Helper(os.path.join(build, "input-helper"))
    scratch = tempfile.mkdtemp(prefix="input-helper-smoke.")
    context = Context(helper=helper, build=build, scratch=scratch)
    counts = {"PASS": 0, "INFO": 0, "SKIP": 0, "FAIL": 0}
    try:
        trusted = helper.ask({"cmd": "perms"})[0]["accessibility"]
        for case in CASES:
            try:
                if case.trusted and not trusted:
                    raise Skip("this terminal is not trusted for accessibility")
                if case.recorder and context.recorder is None:
                    context.recorder = Recorder(os.path.join(build, "tests", "macos",
                                                             "event_recorder"))
                verdict, detail = ("INFO" if case.measures else "PASS"), case.run(context)
            except Skip as why:
                verdict, detail = "SKIP", why
            except Exception as why:  # a case that breaks must not hide the ones after it
                verdict, detail = "FAIL", why
            counts[verdict] += 1
            print(f"{verdict} {case.name}: {detail}", flush=True)
    finally:
        if context.recorder:
            context.recorder.close()
        helper.close()
        osascript('tell application "TextEdit" to quit saving no')
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{counts['PASS'] + counts['INFO']} passed, {counts['FAIL']} failed,"
          f" {counts['SKIP']} skipped")
    return 1 if counts["FAIL"] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
