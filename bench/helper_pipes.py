"""Shared pieces of the end-to-end benchmarks: the helper as a child on pipes, its memory."""
import os
import subprocess
import threading


def start(program):
    """The program as a child without a display, the way a parent starts the helper."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0,
                            env=env)


def feed(process, data, close=True):
    """Writes `data` to the child's stdin on a thread of its own; answers the thread."""
    def write():
        view = memoryview(data)
        fd = process.stdin.fileno()
        while view:
            view = view[os.write(fd, view[:1 << 20]):]
        if close:
            process.stdin.close()
    thread = threading.Thread(target=write)
    thread.start()
    return thread


def memory(pid):
    """Resident memory now and at its peak, in MiB."""
    values = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(value.split()[0]) / 1024
    return values["VmRSS"], values["VmHWM"]


class Lines:
    """Reads the child's stdout a line at a time, in large reads."""

    def __init__(self, process):
        self.fd = process.stdout.fileno()
        self.buffer = b""
        self.at = 0

    def next(self):
        while True:
            end = self.buffer.find(b"\n", self.at)
            if end >= 0:
                line = self.buffer[self.at:end + 1]
                self.at = end + 1
                return line
            chunk = os.read(self.fd, 1 << 20)
            if not chunk:
                rest = self.buffer[self.at:]
                self.buffer, self.at = b"", 0
                return rest or None
            self.buffer = self.buffer[self.at:] + chunk
            self.at = 0
