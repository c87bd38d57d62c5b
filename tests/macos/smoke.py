#!/usr/bin/env python3
"""Smoke test of the helper on a real Mac: what only a Mac can settle.

Run it after `bash scripts/test`, from a terminal (Terminal, iTerm, ...) that has these
permissions, all in System Settings, Privacy & Security:

- Accessibility, for the terminal: the helper's events are delivered, and it reads other
  applications' elements, only then. System Events' scripting of TextEdit's window needs it too.
- Input Monitoring, for the terminal: the event recorder (a listen-only event tap) sees the
  helper's events only then.
- Automation, for the terminal, of System Events, TextEdit, Finder and Calculator: the cases set
  up and read the applications through AppleScript (osascript). macOS asks once for each; the
  test asks all four at its start, before any case, so answer the prompts then (Allow).
- Developer Tools, for the terminal (or `DevToolsSecurity -enable`): the no-pool-left-out case
  runs the helper under lldb.

    python3 tests/macos/smoke.py [BUILD_FOLDER]      # default: build

A case whose permission is missing is skipped, and says which one; the others still run (on a
hosted runner, whose terminal is not trusted, say).

It opens and quits Calculator and TextEdit, types into TextEdit documents of its own (local
files in a scratch folder, never iCloud's), clicks and scrolls inside them, puts up two small
dialogs, and selects the French keyboard layout for one case (enabling it if it is not enabled),
then puts the layout it found back: leave the Mac alone while it runs (about a minute). It puts
a folder in ~/Applications for two cases and removes it again, and ~/Applications too if it
made it. It prints one line per case: PASS, FAIL, INFO (a measurement, not a verdict) or SKIP
(with why), and ends non-zero when a case failed.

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
from contextlib import contextmanager
from dataclasses import dataclass, field
from typing import Callable

# The helper's commands and the request fields it reads, as the protocol's schema names them
# ("#/$defs/pingRequest"), so that a command added there is one the table must send.
SCHEMA_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "schema",
                           "input-helper.schema.json")
with open(SCHEMA_PATH) as schema_file:
    DEFINITIONS = json.load(schema_file)["$defs"]
REQUESTS = [DEFINITIONS[one["$ref"].split("/")[-1]] for one in DEFINITIONS["request"]["oneOf"]]
COMMANDS = {request["properties"]["cmd"]["const"] for request in REQUESTS}
FIELDS = {name for request in REQUESTS for name in request["properties"]}

# The bound the helper puts on one accessibility read of another application, in seconds.
MESSAGING_TIMEOUT = 1.0
# Event types and flags as CoreGraphics numbers them.
LEFT_DOWN, LEFT_UP, RIGHT_DOWN, RIGHT_UP, KEY_DOWN, KEY_UP, SCROLL = 1, 2, 3, 4, 10, 11, 22
CMD, SHIFT, CTRL, ALT, FN = 0x100000, 0x20000, 0x40000, 0x80000, 0x800000
FIXTURE_ID = "org.example.InputHelperSmoke"
FRENCH = "com.apple.keylayout.French"
# The applications the cases script, each with one harmless Apple event that needs the terminal's
# Automation consent for it (the names AppleScript answers itself, such as "name" of an
# application, need none, and so would ask nothing).
AUTOMATION_PROBES = {
    "System Events": 'tell application "System Events" to get name of first process',
    "Finder": 'tell application "Finder" to get name of startup disk',
    "TextEdit": 'tell application "TextEdit" to get count of documents',
    "Calculator": 'tell application "Calculator" to get frontmost',
}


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


def run_osascript(script, timeout=20):
    return subprocess.run(["osascript", "-e", script], capture_output=True, text=True,
                          timeout=timeout)


def osascript(script, timeout=20):
    """What the script answers; a failure that keeps osascript's own words (a refused Automation
    consent reads "Not authorized to send Apple events ... (-1743)")."""
    result = run_osascript(script, timeout)
    if result.returncode != 0:
        first = script.splitlines()[0]
        raise Failure(f"osascript {first!r}: {result.stderr.strip() or result.returncode}")
    return result.stdout.strip()


def quit_app(name):
    # Not an error when the application is not running.
    run_osascript(f'tell application "{name}" to quit saving no')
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


def textedit_document(c, text=""):
    """A new document in TextEdit, frontmost, holding `text`; answers its window's centre. It is a
    local file of the run's own, opened by TextEdit: TextEdit started without a document shows its
    open panel instead (iCloud Drive's where that is on), which would take the keys meant for the
    document."""
    c.documents += 1
    path = os.path.realpath(os.path.join(c.scratch, f"document-{c.documents}.txt"))
    with open(path, "w") as file:
        file.write(text)
    subprocess.run(["open", "-a", "TextEdit", path], check=True)

    def front_path():
        answer = run_osascript('tell application "TextEdit" to get path of front document')
        return answer.returncode == 0 and os.path.realpath(answer.stdout.strip()) == path

    expect(wait_until(front_path, 10.0) is not None, f"TextEdit did not open {path}")
    osascript('tell application "TextEdit" to activate')
    time.sleep(0.5)
    bounds = osascript('tell application "TextEdit" to get bounds of front window')
    left, top, right, bottom = (int(v) for v in bounds.split(", "))
    return (left + right) / 2, (top + bottom) / 2


def textedit_text():
    return osascript('tell application "TextEdit" to get text of front document')


SELECTED_TEXT = ('tell application "System Events" to get value of attribute "AXSelectedText"'
                 ' of text area 1 of scroll area 1 of window 1 of process "TextEdit"')


@contextmanager
def user_application(name):
    """A folder `name` in ~/Applications for the length of a case; ~/Applications itself goes too
    afterwards when the case made it."""
    applications = os.path.expanduser("~/Applications")
    made = not os.path.isdir(applications)
    bundle = os.path.join(applications, name)
    os.makedirs(bundle, exist_ok=True)
    try:
        yield bundle
    finally:
        shutil.rmtree(bundle, ignore_errors=True)
        if made:
            try:
                os.rmdir(applications)
            except OSError:
                pass


@dataclass
class Context:
    helper: Helper
    build: str
    recorder: Recorder = None
    scratch: str = ""
    notes: list = field(default_factory=list)
    documents: int = 0  # TextEdit documents opened so far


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
    with user_application("InputHelperSmokeEmpty.app"):
        reply, seconds = c.helper.ask({"cmd": "open", "name": "InputHelperSmokeEmpty"})
    # The system refuses a bundle with nothing in it: a failed launch, still naming the bundle.
    expect(not reply["ok"] and reply.get("error") == "the application could not be launched"
           and "app" in reply and seconds < 5, f"{reply} after {seconds:.2f} s")
    return f"reply after {seconds:.2f} s: {reply['app']}"


def activation(c):
    textedit_document(c)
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
    x, y = textedit_document(c)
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
    x, y = textedit_document(c)
    c.recorder.take(pid(c))
    c.helper.ask({"cmd": "click", "x": x, "y": y, "count": 2})
    seen = [(e["type"], e["click"]) for e in c.recorder.take(pid(c)) if e["type"] in (1, 2)]
    expect(seen == [(1, 1), (2, 1), (1, 2), (2, 2)], f"saw {seen}")
    return "left down/up with click states 1, 1, 2, 2"


def right_click(c):
    x, y = textedit_document(c)
    c.recorder.take(pid(c))
    c.helper.ask({"cmd": "click", "x": x, "y": y, "button": "right"})
    seen = [(e["type"], e["button"]) for e in c.recorder.take(pid(c)) if e["type"] in (3, 4)]
    osascript('tell application "System Events" to key code 53')  # close the context menu
    expect(seen == [(RIGHT_DOWN, 1), (RIGHT_UP, 1)], f"saw {seen}")
    return "right down and up, button 1"


def scroll(c):
    lines = "\n".join(f"line {i}" for i in range(300))
    x, y = textedit_document(c, lines)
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
    textedit_document(c)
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
    textedit_document(c)
    # 15 characters of one unit each, then one of two: a chunk of 16 would end on the first half
    # of its pair, so the first chunk holds 15 and the pair starts the second.
    want = ("\u00e9\u00f1\u00fc\u00df\u0434\u0436\u03bb\u03c9\u4e2d\u6587\u3042\u30a2"
            "\uac00\u05d0\u0627\U0001F600")
    c.recorder.take(pid(c))
    c.helper.ask({"cmd": "type", "text": want})
    chunks = [len(e["units"]) for e in c.recorder.take(pid(c)) if e["type"] == KEY_DOWN]
    text = textedit_text()
    expect(text == want and chunks == [15, 2],
           f"TextEdit holds {text!r}; the key-down events carried {chunks} units")
    return "15 BMP characters and an emoji: chunks of 15 and 2 units, the text whole"


def screens_and_pointer(c):
    screens = c.helper.ask({"cmd": "screens"})[0].get("screens", [])
    expect(screens, "no display listed")
    main = screens[0]
    expect(main["primary"] and (main["x"], main["y"]) == (0, 0)
           and sum(screen["primary"] for screen in screens) == 1,
           f"the main display is not the one primary display, first, at the origin: {screens}")
    expect(all(screen["scale"] >= 1 for screen in screens), f"a scale below 1: {screens}")
    x, y = round(main["width"] / 3), round(main["height"] / 3)
    c.helper.ask({"cmd": "move", "x": x, "y": y})
    time.sleep(0.3)  # for the window server to have moved the cursor
    at = c.helper.ask({"cmd": "pointer"})[0]
    expect((round(at["x"]), round(at["y"])) == (x, y),
           f"moved to ({x}, {y}), the pointer is at {at}")
    return (f"{len(screens)} display(s), the main one {main['width']}x{main['height']} at scale"
            f" {main['scale']}; the pointer at ({x}, {y}) after a move there")


def french_layout(c):
    tool = os.path.join(c.build, "tests", "macos", "input_source")

    def input_source(*arguments):
        run = subprocess.run([tool, *arguments], capture_output=True, text=True, timeout=20)
        try:
            answer = json.loads(run.stdout or "{}")
        except ValueError:
            answer = {}
        if run.returncode != 0 or "error" in answer:
            why = answer.get("error") or run.stderr.strip() or run.returncode
            raise Failure(f"input_source {' '.join(arguments)}: {why}")
        return answer

    before = input_source("current")["current"]
    text = "smoke text on a French layout"
    selected = {}
    try:
        selected = input_source("select", FRENCH)
        time.sleep(0.5)
        textedit_document(c, text)
        documents = osascript('tell application "TextEdit" to count documents')
        c.helper.ask({"cmd": "key", "keys": "cmd+a"})
        time.sleep(0.5)
        running = "TextEdit" in names(c.helper.ask({"cmd": "apps"})[0])
        expect(running, "TextEdit quit: \"cmd+a\" was pressed as Command-Q")
        after = osascript('tell application "TextEdit" to count documents')
        expect(after == documents, f"{documents} documents before \"cmd+a\", {after} after")
        chosen = osascript(SELECTED_TEXT)
        expect(chosen == text, f"{chosen!r} of {text!r} is selected")
    finally:
        input_source("select", before)
        if selected.get("enabled"):
            input_source("disable", FRENCH)
    return f"on {FRENCH} (from {before}) the document's text is selected; TextEdit still runs"


def resolve_identifier(c):
    lsregister = ("/System/Library/Frameworks/CoreServices.framework/Frameworks/"
                  "LaunchServices.framework/Support/lsregister")
    with user_application("SmokeFixtureNamed.app") as bundle:
        os.makedirs(os.path.join(bundle, "Contents"), exist_ok=True)
        with open(os.path.join(bundle, "Contents", "Info.plist"), "w") as plist:
            plist.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
                        f"<key>CFBundleIdentifier</key><string>{FIXTURE_ID}</string>"
                        "<key>CFBundleName</key><string>SmokeFixture</string>"
                        "<key>CFBundlePackageType</key><string>APPL</string></dict></plist>\n")
        subprocess.run([lsregister, "-f", bundle], check=False)
        try:
            answers = [c.helper.ask({"cmd": "resolve", "name": name})[0]
                       for name in (FIXTURE_ID, FIXTURE_ID.upper())]
        finally:
            subprocess.run([lsregister, "-u", bundle], check=False)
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
    x, y = textedit_document(c)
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
    {"cmd": "type", "text": "x"}, {"cmd": "key", "keys": "left"}, {"cmd": "screens"},
    {"cmd": "pointer"}, {"cmd": "click", "x": 0, "y": 0, "button": "middle", "modifiers": "shift"},
    {"cmd": UNKNOWN_COMMAND},
]


def no_pool_left_out(c):
    if not shutil.which("lldb"):
        raise Skip("no lldb")
    x, y = textedit_document(c)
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
    automates: tuple = ()  # the applications it scripts, each needing the Automation consent


SE, TE, FINDER, CALC = "System Events", "TextEdit", "Finder", "Calculator"

CASES = [
    Case("launch-not-running",
         "\"open\" launches an application that is not running, replies \"ok\" true well inside"
         " 10 s, and \"apps\" lists it within a second",
         [{"cmd": "open", "name": "Calculator"}, {"cmd": "apps"}], launch_not_running,
         automates=(CALC,)),
    Case("launch-empty-bundle",
         "\"open\" of an empty folder named like an application: the failed launch is reported"
         " at once, so the reply does not wait out the 10 s",
         [{"cmd": "open", "name": "InputHelperSmokeEmpty"}], launch_empty_bundle),
    Case("activation",
         "what \"open\" of a running, hidden application in the background does with"
         " activation options 0 on this macOS (measured, not judged)",
         [{"cmd": "open", "name": "TextEdit"}, {"cmd": "frontmost"}], activation, measures=True,
         automates=(TE, SE, FINDER)),
    Case("freshness",
         "\"apps\" and \"frontmost\" follow an application that starts, is clicked and quits"
         " while the helper runs",
         [{"cmd": "apps"}, {"cmd": "frontmost"}, {"cmd": "click", "x": 1, "y": 1}], freshness,
         trusted=True, automates=(CALC, TE)),
    Case("double-click",
         "a double click arrives as left down/up with click states 1, 1, 2, 2",
         [{"cmd": "click", "x": 1, "y": 1, "count": 2}], double_click, recorder=True, trusted=True,
         automates=(TE,)),
    Case("right-click",
         "\"button\" \"right\" posts the right-button event types",
         [{"cmd": "click", "x": 1, "y": 1, "button": "right"}], right_click, recorder=True,
         trusted=True, automates=(TE, SE)),
    Case("scroll",
         "\"dy\" 3 arrives as 3 lines on axis 1, and which way the content moves",
         [{"cmd": "scroll", "x": 1, "y": 1, "dy": 3}], scroll, recorder=True, trusted=True,
         automates=(TE, SE)),
    Case("combination-flags",
         "\"cmd+shift+t\" arrives as key 17 with exactly Command and Shift set",
         [{"cmd": "key", "keys": "cmd+shift+t"}], combination_flags, recorder=True, trusted=True,
         automates=(FINDER,)),
    Case("typing-with-shift-held",
         "typed text arrives as sent while the user holds Shift",
         [{"cmd": "type", "text": "abc"}], typing_with_shift_held, recorder=True, trusted=True,
         automates=(TE, SE)),
    Case("typing-split-pair",
         "15 BMP characters and an emoji appear in TextEdit exactly, the emoji's surrogate pair"
         " whole in the second chunk",
         [{"cmd": "type", "text": "x"}], typing_split_pair, recorder=True, trusted=True,
         automates=(TE,)),
    Case("screens-and-pointer",
         "\"screens\" lists the main display first, alone primary, at the origin, and"
         " \"pointer\" answers the point a \"move\" went to",
         [{"cmd": "screens"}, {"cmd": "move", "x": 1, "y": 1}, {"cmd": "pointer"}],
         screens_and_pointer, trusted=True),
    Case("french-layout",
         "on the French layout, \"cmd+a\" selects a TextEdit document's text, and TextEdit"
         " still runs with its document (Command-Q and Command-W sit at the US keys of a and z)",
         [{"cmd": "key", "keys": "cmd+a"}, {"cmd": "apps"}], french_layout, trusted=True,
         automates=(TE, SE)),
    Case("resolve-identifier",
         "\"resolve\" of a bundle identifier in two capitalisations, the application not"
         " running: whether the workspace lookup of the lower-cased identifier finds it",
         [{"cmd": "resolve", "name": FIXTURE_ID}], resolve_identifier),
    Case("secure-focus",
         "\"secureFocus\" is true in a password field and false in a plain one",
         [{"cmd": "secureFocus"}], secure_focus, trusted=True, automates=(SE,)),
    Case("stalled-application",
         "with the frontmost application stopped, \"secureFocus\" and \"appAt\" reply within"
         " the messaging timeout instead of the system's default, and the trace names the reads"
         " that ran out",
         [{"cmd": "secureFocus"}, {"cmd": "appAt", "x": 1, "y": 1}], stalled_application,
         trusted=True, automates=(TE, SE)),
    Case("no-pool-left-out",
         "no command autoreleases an object outside a pool (objc_autoreleaseNoPool under lldb)",
         ONCE_EACH, no_pool_left_out, automates=(TE,)),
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
        for target in case.automates:
            if target not in AUTOMATION_PROBES:
                problems.append(f"{case.name}: no Automation probe for {target!r}")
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


def automation_refusals(c, targets):
    """Sends each application one harmless Apple event before any case, so that macOS asks for
    the Automation consent now, while the user is told to answer; answers those refused, with
    osascript's words. TextEdit starts on a document of the run's own, Calculator in the
    background."""
    refused = {}
    for target in sorted(targets):
        print(f"Automation of {target}: answer the prompt if one appears", flush=True)
        if target == TE:
            try:
                textedit_document(c)
            except Failure as why:
                refused[target] = str(why)
                continue
        elif target == CALC:
            subprocess.run(["open", "-g", "-a", "Calculator"], check=False)
        try:
            result = run_osascript(AUTOMATION_PROBES[target], timeout=120)
        except subprocess.TimeoutExpired:
            refused[target] = "the consent prompt was not answered within 2 minutes"
            continue
        if result.returncode != 0:
            refused[target] = result.stderr.strip() or f"osascript ended with {result.returncode}"
    if CALC in targets:
        quit_app("Calculator")
    return refused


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
        print(f"Accessibility: {'trusted' if trusted else 'not trusted'}", flush=True)
        refused = automation_refusals(context, {t for case in CASES for t in case.automates})
        for case in CASES:
            try:
                if case.trusted and not trusted:
                    raise Skip("this terminal is not trusted for accessibility")
                for target in case.automates:
                    if target in refused:
                        raise Skip(f"no Automation of {target} for this terminal:"
                                   f" {refused[target]}")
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
        quit_app("TextEdit")
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{counts['PASS'] + counts['INFO']} passed, {counts['FAIL']} failed,"
          f" {counts['SKIP']} skipped")
    return 1 if counts["FAIL"] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
