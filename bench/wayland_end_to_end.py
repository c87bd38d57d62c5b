#!/usr/bin/python3
"""End-to-end cost of the helper's commands on a private headless sway, through its pipes, next
to wtype typing the same text on the same compositor.

Usage: wayland_end_to_end.py HELPER [REPEATS]   (HELPER: build/input-helper)
"emoji, committed" is text wholly past U+FFFF, which the helper commits through its input
method while the text view's text input is active. "Above pauses" is the median time from writing a request to reading its reply, less the fixed
pauses the command takes by design. Typed text is read back from a GTK text view and must be
exactly what was sent. "new keys" starts a fresh helper for each sample, so that every chunk
of the text adds keys to its keymap (each sample after the 100 ms a new helper gives clients to
take up its keyboard); "known keys" types the same text again into one helper.
Under root, sway runs as the tests' ordinary user, as in the tests.
"""
import glob
import json
import os
import pwd
import signal
import subprocess
import sys
import tempfile
import time

from x11_end_to_end import ASCII, OUTSIDE, pointer_rows, row, timed_command, units
from xsession import Helper, Lines

# 80 emoji, 160 UTF-16 units: past U+FFFF, each goes to the text view's text input as committed
# text through the helper's input method, not as a key.
EMOJI = "".join(chr(0x1F600 + i) for i in range(80))

HERE = os.path.dirname(os.path.abspath(__file__))
PROBE = os.path.join(HERE, "..", "tests", "wayland", "wayland_probe.py")
USER = "input-helper-test"
CONFIG = """output HEADLESS-1 resolution 1280x800 position 0 0
default_border none
focus_follows_mouse no
xwayland disable
"""


class Sway:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="input-helper-bench-")
        runtime = os.path.join(self.folder, "sway-runtime")
        client = os.path.join(self.folder, "client-runtime")
        os.mkdir(runtime, 0o700)
        os.mkdir(client, 0o700)
        config = os.path.join(self.folder, "config")
        with open(config, "w") as f:
            f.write(CONFIG)
        argv = ["sway", "-c", config]
        if os.geteuid() == 0:
            try:
                account = pwd.getpwnam(USER)
            except KeyError:
                subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir",
                                "/nonexistent", "--shell", "/usr/sbin/nologin", USER], check=True)
                account = pwd.getpwnam(USER)
            os.chmod(self.folder, 0o711)
            os.chmod(config, 0o644)
            os.chown(runtime, account.pw_uid, account.pw_gid)
            argv = ["setpriv", f"--reuid={account.pw_uid}", f"--regid={account.pw_gid}",
                    "--clear-groups", "--"] + argv
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "DISPLAY", "SWAYSOCK")}
        env.update(XDG_RUNTIME_DIR=runtime, HOME=self.folder, WLR_BACKENDS="headless",
                   WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(500):
            displays = [p for p in glob.glob(os.path.join(runtime, "wayland-*")) if "." not in
                        os.path.basename(p)]
            sockets = glob.glob(os.path.join(runtime, "sway-ipc.*.sock"))
            if displays and sockets:
                break
            time.sleep(0.02)
        else:
            raise RuntimeError("sway did not start")
        self.env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        self.env.update(WAYLAND_DISPLAY=displays[0], SWAYSOCK=sockets[0], XDG_RUNTIME_DIR=client,
                        GDK_BACKEND="wayland", NO_AT_BRIDGE="1")

    def close(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait()
        subprocess.run(["rm", "-rf", self.folder])


class Probe(Lines):
    def __init__(self, env):
        super().__init__(["/usr/bin/python3", PROBE, "org.example.Bench"], env)
        assert json.loads(self.read()) == "ready"

    def ask_json(self, command):
        return json.loads(self.ask(command))

    def text(self):
        return self.ask_json("text")

    def wait_active(self):
        for _ in range(250):
            if self.ask_json("active"):
                return
        raise RuntimeError("the probe never took the keyboard focus")


def main():
    binary = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    assert units(ASCII) == 160 and units(OUTSIDE) == 160 and units(EMOJI) == 160
    sway = Sway()
    try:
        probe = Probe(sway.env)
        helper = Helper([binary], sway.env)
        probe.wait_active()
        print(f"{repeats} repeats each, medians; headless sway 1.7; the text outside the US layout"
              f" has {len(set(OUTSIDE))} distinct characters")
        print(f"| {'command':<47} | pauses | total ms | above ms | above % | text")
        print(f"|{'-' * 49}|--------|-----------|----------|---------|------")

        pointer_rows(helper, repeats)
        probe.ask_json("focus view")
        probe.text()

        samples, right = [], 0
        for _ in range(repeats):
            fresh = Helper([binary], sway.env)
            # Past the moment the helper gives clients to take up its new keyboard.
            time.sleep(0.15)
            samples.append(fresh.timed({"cmd": "type", "text": OUTSIDE}))
            right += probe.text() == OUTSIDE
            fresh.close()
        row('helper "type" 160 units outside US, new keys', 80, samples,
            f"{right}/{repeats} exact")
        for name, text in (("outside US, known keys", OUTSIDE), ("ASCII", ASCII),
                           ("emoji, committed", EMOJI)):
            samples, right = [], 0
            for _ in range(repeats):
                samples.append(helper.timed({"cmd": "type", "text": text}))
                right += probe.text() == text
            row(f'helper "type" 160 units {name}', 80, samples, f"{right}/{repeats} exact")
        helper.close()

        for name, text in (("outside US", OUTSIDE), ("ASCII", ASCII), ("emoji", EMOJI)):
            samples, right = [], 0
            for _ in range(repeats):
                samples.append(timed_command(["wtype", "--", text], sway.env))
                right += probe.text() == text
            row(f"wtype {name} (no delay)", 0, samples, f"{right}/{repeats} exact")
        probe.close()
    finally:
        sway.close()


if __name__ == "__main__":
    main()
