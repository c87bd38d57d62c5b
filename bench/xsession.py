"""What the X11 benchmarks share: a private Xvfb, the helper through its pipes, the GTK probe."""
import json
import os
import signal
import subprocess
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PROBE = os.path.join(HERE, "..", "tests", "x11", "gtk_probe.py")


class Xvfb:
    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)

    def close(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait()


class Lines:
    """A child driven one line at a time through its pipes."""

    def __init__(self, argv, env):
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True, encoding="utf-8", bufsize=1)

    def ask(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline()

    def read(self):
        return self.process.stdout.readline()

    def close(self):
        self.process.stdin.close()
        self.process.wait()


class Helper(Lines):
    def __init__(self, argv, env):
        super().__init__(argv, env)
        self.ask(json.dumps({"id": 0, "cmd": "ping"}))

    def timed(self, request):
        """Seconds from writing the request to reading its reply."""
        line = json.dumps(dict(request, id=1), ensure_ascii=False)
        start = time.perf_counter()
        reply = self.ask(line)
        elapsed = time.perf_counter() - start
        assert json.loads(reply) == {"id": 1, "ok": True}, reply
        return elapsed


class Probe(Lines):
    def __init__(self, env):
        super().__init__(["/usr/bin/python3", PROBE], env)
        assert json.loads(self.read()) == "ready"

    def text(self):
        return json.loads(self.ask("text"))

    def presses(self):
        return json.loads(self.ask("presses"))
