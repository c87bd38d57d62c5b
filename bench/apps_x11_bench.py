#!/usr/bin/python3
"""Round-trip time of one "apps" and one "secureFocus" request through the helper's pipes, on a
private Xvfb with openbox and the three test applications of tests/x11/app_windows.py (the GTK
one on its own accessibility bus, focus in its password entry), with 200 desktop entries
installed, about what a full desktop has: every "apps" call reads them all to name the
applications.

Usage: apps_x11_bench.py HELPER [CALLS]   (HELPER: build/input-helper)

Prints the median, lowest and highest of `calls` (default 100) sequential requests of each kind.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from xsession import Xvfb

HERE = os.path.dirname(os.path.abspath(__file__))
ENTRIES = 200
APP_WINDOWS = os.path.join(HERE, "..", "tests", "x11", "app_windows.py")


def start_app(kind, env, wrapper=()):
    app = subprocess.Popen([*wrapper, "/usr/bin/python3", APP_WINDOWS, kind], env=env,
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
    while not app.stdout.readline().startswith("ready"):
        pass
    return app


def tell(app, command):
    app.stdin.write(command + "\n")
    app.stdin.flush()
    while app.stdout.readline().strip() != "ok":
        pass


def timed(helper, request, calls):
    line = json.dumps(request) + "\n"
    figures = []
    reply = None
    for _ in range(calls):
        began = time.perf_counter()
        helper.stdin.write(line)
        helper.stdin.flush()
        reply = helper.stdout.readline()
        figures.append((time.perf_counter() - began) * 1000)
    return figures, reply.strip()


def main():
    helper_path = sys.argv[1]
    calls = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    runtime = tempfile.mkdtemp(prefix="apps-bench-")
    os.chmod(runtime, 0o700)
    server = Xvfb()
    env = {k: v for k, v in server.env.items()
           if k not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")}
    data = os.path.join(runtime, "data")
    os.makedirs(os.path.join(data, "applications"))
    for i in range(ENTRIES):
        with open(os.path.join(data, "applications", f"org.example.App{i}.desktop"), "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=App {i}\nName[de]=Anw {i}\n"
                    f"Exec=app{i} %U\nIcon=app{i}\nStartupWMClass=App{i}\n")
    env.update(XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=data)
    started = []
    try:
        started.append(subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(1)
        started.append(start_app("pair", env))
        started.append(start_app("utility", env))
        gtk = start_app("gtk", env, ["dbus-run-session", "--"])
        started.append(gtk)
        tell(gtk, "focus password")
        helper = subprocess.Popen([helper_path], env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        started.append(helper)
        # Until the application has joined the bus, the answer is false.
        for _ in range(500):
            if json.loads(timed(helper, {"id": 1, "cmd": "secureFocus"}, 1)[1])["secure"]:
                break
            time.sleep(0.02)
        for request in ({"id": 1, "cmd": "apps"}, {"id": 2, "cmd": "secureFocus"}):
            figures, reply = timed(helper, request, calls)
            print(f'{request["cmd"]:12} median {statistics.median(figures):7.2f} ms   '
                  f'min {min(figures):7.2f} ms   max {max(figures):7.2f} ms   ({calls} calls)')
            print(f"             reply: {reply}")
    finally:
        for process in reversed(started):
            if process.stdin:
                process.stdin.close()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        server.close()
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    main()
