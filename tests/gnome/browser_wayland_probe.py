"""A browser on Wayland showing a page whose text area tells what the browser made of the input.

Usage: browser_wayland_probe.py chromium|firefox-esr   (WAYLAND_DISPLAY set)
The page comes from a server of the probe's own on the loopback address. Commands on standard
input, one a line, each answered by one JSON line:
  text    the text area's contents, which are then cleared, at the next press of F9 it sees
  active  whether the page has the keyboard focus
It prints "ready" once the page has loaded. The probe has no way of its own to press a key on
Wayland: whoever asks for the text presses F9 through the compositor first, after what was typed,
so that the page answers once it has everything typed before.
"""
import http.server
import json
import os
import queue
import shutil
import signal
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "x11"))
from browser_probe import FIREFOX_PREFS, new_profile, start_browser  # noqa: E402

PAGE = b"""<!doctype html>
<html><head><meta charset="utf-8"><title>probe</title></head>
<body style="margin:0">
<textarea id="t" style="width:95vw;height:90vh" autofocus></textarea>
<script>
const t = document.getElementById("t");
function post(path, body) { fetch(path, {method: "POST", body: body}); }
t.addEventListener("keydown", (e) => {
  if (e.key !== "F9") return;
  e.preventDefault();
  post("/text", t.value);
  t.value = "";
});
function focused() { post("/focus", document.hasFocus() && document.activeElement === t ? "1" : "0"); }
window.addEventListener("focus", () => { t.focus(); focused(); });
window.addEventListener("blur", focused);
window.addEventListener("load", () => { t.focus(); post("/ready", ""); focused(); });
setInterval(focused, 200);
</script></body></html>
"""

posted = queue.Queue()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(PAGE)))
        self.end_headers()
        self.wfile.write(PAGE)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode("utf-8")
        self.send_response(204)
        self.end_headers()
        posted.put((self.path, body))

    def log_message(self, *_args):
        pass


def browser_command(name, url, profile):
    if name == "chromium":
        argv = ["chromium", "--ozone-platform=wayland", "--enable-wayland-ime",
                "--wayland-text-input-version=3", "--no-first-run",
                "--no-default-browser-check", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-gpu",
                "--disable-extensions", "--password-store=basic",
                "--disable-features=Translate,MediaRouter", f"--user-data-dir={profile}",
                f"--app={url}"]
        if os.geteuid() == 0:
            argv.insert(1, "--no-sandbox")
        return argv
    with open(os.path.join(profile, "user.js"), "w") as prefs:
        for key, value in FIREFOX_PREFS.items():
            prefs.write(f"user_pref({json.dumps(key)}, {json.dumps(value)});\n")
    return ["firefox-esr", "--no-remote", "--new-instance", "--profile", profile, url]


class Page:
    def __init__(self):
        self.focused = False

    def take(self, timeout):
        """The next post within `timeout` seconds, (None, None) without one."""
        try:
            path, body = posted.get(timeout=timeout)
        except queue.Empty:
            return None, None
        if path == "/focus":
            self.focused = body == "1"
        return path, body

    def text(self):
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            path, body = self.take(deadline - time.monotonic())
            if path == "/text":
                return body
        return None


def answer(value):
    sys.stdout.write(json.dumps(value, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def main():
    name = sys.argv[1]
    if name not in ("chromium", "firefox-esr"):
        sys.exit(f"no such browser: {name}")
    sys.stdout.reconfigure(encoding="utf-8")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = new_profile(name)
    env = dict(os.environ, NO_AT_BRIDGE="1", MOZ_CRASHREPORTER_DISABLE="1", MOZ_ENABLE_WAYLAND="1")
    env.pop("DISPLAY", None)
    browser = start_browser(
        browser_command(name, f"http://127.0.0.1:{server.server_address[1]}/", profile), env)
    page = Page()
    try:
        deadline = time.monotonic() + 60
        while True:
            path, _ = posted.get(timeout=max(0.0, deadline - time.monotonic()))
            if path == "/ready":
                break
        answer("ready")
        for line in sys.stdin:
            words = line.split()
            if words == ["text"]:
                answer(page.text())
            elif words == ["active"]:
                # The page tells its focus five times a second.
                deadline = time.monotonic() + 0.25
                while time.monotonic() < deadline and page.take(deadline - time.monotonic())[0]:
                    pass
                answer(page.focused)
            else:
                answer(None)
    finally:
        os.killpg(browser.pid, signal.SIGKILL)
        browser.wait()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
