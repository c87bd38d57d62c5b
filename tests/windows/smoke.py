#!/usr/bin/env python3
"""Smoke test of the helper on a real Windows desktop: what Wine cannot settle.

Run it on a Windows desktop (a hosted runner's will do) after building there:

    python tests/windows/smoke.py [BUILD_FOLDER]      # default: build

It starts the tests' probe window (an edit control, a password edit and a list box) and the
helper, and drives the helper through its pipes as a parent application does: the secure focus
through UI Automation, typing with surrogate pairs, clicks up to triple, a key combination, a
click with modifiers held, the running applications and the integrity level the helper runs at.
It prints one line per case:
PASS, FAIL or INFO (a measurement, not a verdict), and ends non-zero when a case failed. Leave
the desktop alone while it runs (a few seconds).

    python tests/windows/smoke.py --check             # any system: checks the case table only
"""

import ctypes
import json
import os
import subprocess
import sys

COMMANDS = {
    "ping", "perms", "promptAccessibility", "frontmost", "appAt", "secureFocus", "apps",
    "resolve", "open", "move", "click", "drag", "scroll", "type", "key",
}


class Failure(Exception):
    pass


def expect(condition, detail):
    if not condition:
        raise Failure(detail)


class Child:
    """A program of the build talked to one JSON line each way."""

    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, encoding="utf-8",
                                        newline="\n")
        self.next_id = 1

    def line(self):
        text = self.process.stdout.readline()
        expect(text, "no answer")
        return json.loads(text)

    def send(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        return self.line()

    def ask(self, cmd, **fields):
        request = dict(fields, cmd=cmd, id=self.next_id)
        self.next_id += 1
        return self.send(json.dumps(request))

    def close(self):
        self.process.stdin.close()
        self.process.wait(10)


def middle(rect):
    return {"x": (rect["left"] + rect["right"]) // 2, "y": (rect["top"] + rect["bottom"]) // 2}


def case_secure_focus(helper, probe):
    for control, secure in (("password", True), ("edit", False), ("list", False)):
        expect(probe.send("focus " + control)["focused"], f"{control} not focused")
        reply = helper.ask("secureFocus")
        expect(reply.get("secure") is secure, f"{control}: {reply}")


def case_typing(helper, probe):
    text = "h\u00e9llo \u0416 \u65e5\u672c \U0001F600 end"
    probe.send("focus edit")
    probe.send("clear")
    expect(helper.ask("type", text=text)["ok"], "type failed")
    got = probe.send("text")["text"]
    expect(got == text, f"typed {text!r}, the edit control holds {got!r}")


def case_clicks(helper, probe):
    where = probe.send("where")["edit"]
    for count in (1, 2, 3):
        probe.send("focus edit")
        probe.send("events")
        at = {"x": where["left"] + 40 * count, "y": middle(where)["y"]}
        expect(helper.ask("click", count=count, **at)["ok"], "click failed")
        presses = [e["count"] for e in probe.send("events") if e["event"] == "press"]
        expect(presses == list(range(1, count + 1)), f"count {count}: presses {presses}")


def case_modified_click(helper, probe):
    where = probe.send("where")["edit"]
    probe.send("focus edit")
    probe.send("events")
    at = {"x": where["left"] + 200, "y": middle(where)["y"]}
    expect(helper.ask("click", modifiers="ctrl+shift", **at)["ok"], "click failed")
    presses = [e for e in probe.send("events") if e["event"] == "press"]
    expect(presses and presses[0]["modifiers"] == ["ctrl", "shift"], f"presses {presses}")


def case_key(helper, probe):
    probe.send("focus edit")
    probe.send("events")
    expect(helper.ask("key", keys="ctrl+shift+a")["ok"], "key failed")
    downs = [e["key"] for e in probe.send("events") if e["event"] == "keydown"]
    expect(downs == [17, 16, 65], f"key downs {downs}")


def case_apps(helper, probe):
    probe.send("focus edit")
    pid = probe.send("where")["pid"]
    apps = helper.ask("apps")["apps"]
    mine = [a for a in apps if a["pid"] == pid]
    expect(mine and mine[0]["name"] == "Input Helper Probe", f"apps: {apps}")
    expect(helper.ask("frontmost")["app"]["pid"] == pid, "the probe is not frontmost")
    hit = helper.ask("appAt", **middle(probe.send("where")["list"]))
    expect(hit["app"]["pid"] == pid, f"appAt: {hit}")


def info_integrity(helper, probe):
    """Input reaches windows of the helper's integrity level and below: say which it runs at."""
    elevated = bool(ctypes.windll.shell32.IsUserAnAdmin())
    return f"the runner's processes are {'elevated' if elevated else 'not elevated'}"


CASES = [
    ("secureFocus", case_secure_focus),
    ("type", case_typing),
    ("click", case_clicks),
    ("key", case_key),
    ("modifiers", case_modified_click),
    ("apps", case_apps),
    ("integrity", info_integrity),
]


def check_table():
    names = [name for name, _ in CASES]
    assert len(names) == len(set(names)), "a case is listed twice"
    for name, _ in CASES:
        assert name in COMMANDS or name in ("integrity", "modifiers"), name
    print(f"{len(CASES)} cases")
    return 0


def main():
    if sys.argv[1:] == ["--check"]:
        return check_table()
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    probe = Child(os.path.join(build, "probe_window.exe"))
    expect(probe.line().get("ready"), "the probe did not start")
    helper = Child(os.path.join(build, "input-helper.exe"))
    failed = 0
    for name, case in CASES:
        try:
            detail = case(helper, probe)
            print(f"{'INFO' if detail else 'PASS'} {name}" + (f": {detail}" if detail else ""))
        except Failure as failure:
            failed += 1
            print(f"FAIL {name}: {failure}")
    helper.close()
    probe.send("quit")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
