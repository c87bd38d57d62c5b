"""A browser showing a page whose text area tells what the browser made of the typed input.

Usage: browser_probe.py chromium|firefox-esr   (DISPLAY set; a window manager running)
       browser_probe.py chromium-wayland        (WAYLAND_DISPLAY set: Chromium on Wayland)
The page comes from a server of the probe's own on the loopback address. The same commands on
standard input as the GTK probe, one a line, each answered by one JSON line:
  text  the text area's contents, which are then cleared
  poll  the same, or null when no F9 press came within a moment (Wayland only)
On X11 it prints "ready" once the page has loaded and its text area has the keyboard focus. To
read the text area, the probe presses F9 through XTest: the browser handles key events in the
order the server sent them, so the page sees that press after everything typed before the
command, and answers it by posting its text back. On Wayland nothing but the compositor's seat
can press a key, so the test presses F9 itself (through the helper, behind what it typed) and
the probe answers with what the page posts back; "ready" comes once the page has the focus.
"""
import http.server
import json
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from Xlib import X, XK, display
from Xlib.ext import xtest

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
function ready() { if (document.hasFocus() && document.activeElement === t) post("/ready", ""); else setTimeout(focusAgain, 100); }
function focusAgain() { window.focus(); t.focus(); ready(); }
window.addEventListener("load", focusAgain);
</script></body></html>
"""

# What a fresh profile would otherwise show or fetch: first-run pages, updates, telemetry,
# safe-browsing lists, captive-portal checks. The page itself is on the loopback address.
FIREFOX_PREFS = {
    "app.normandy.enabled": False,
    "app.update.auto": False,
    "app.update.enabled": False,
    "browser.aboutwelcome.enabled": False,
    "browser.discovery.enabled": False,
    "browser.newtabpage.enabled": False,
    "browser.ping-centre.telemetry": False,
    "browser.region.update.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.search.update": False,
    "browser.sessionstore.resume_from_crash": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "browser.tabs.warnOnClose": False,
    "datareporting.healthreport.uploadEnabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "extensions.blocklist.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "extensions.update.enabled": False,
    "media.gmp-manager.updateEnabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.dns.disablePrefetch": True,
    "network.prefetch-next": False,
    "services.settings.server": "http://127.0.0.1:9/",
    "toolkit.startup.max_resumed_crashes": -1,
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "trailhead.firstrun.didSeeAboutWelcome": True,
    "ui.key.menuAccessKeyFocuses": False,
}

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
    if name in ("chromium", "chromium-wayland"):
        argv = ["chromium", "--no-first-run", "--no-default-browser-check",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-gpu", "--disable-extensions", "--password-store=basic",
                "--disable-features=Translate,MediaRouter", f"--user-data-dir={profile}",
                f"--app={url}"]
        if name == "chromium-wayland":
            argv.insert(1, "--ozone-platform=wayland")
        if os.geteuid() == 0:
            argv.insert(1, "--no-sandbox")
        return argv
    with open(os.path.join(profile, "user.js"), "w") as prefs:
        for key, value in FIREFOX_PREFS.items():
            prefs.write(f"user_pref({json.dumps(key)}, {json.dumps(value)});\n")
    return ["firefox-esr", "--no-remote", "--new-instance", "--profile", profile, url]


def wait_for(path, timeout):
    """The body of the next post to `path`; queue.Empty after `timeout` seconds without one."""
    deadline = time.monotonic() + timeout
    while True:
        got, body = posted.get(timeout=max(0.0, deadline - time.monotonic()))
        if got == path:
            return body


def answer(value):
    sys.stdout.write(json.dumps(value, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def new_profile(name):
    """A fresh profile folder for the browser, named after the probe's pid. The folders of probes
    that were killed before they could remove theirs (a test that drops its probe kills it) are
    removed first."""
    base = tempfile.gettempdir()
    for entry in os.listdir(base):
        owner = re.fullmatch(r"probe-[a-z-]+-(\d+)-[a-z0-9_]+", entry)
        if not owner:
            continue
        try:
            os.kill(int(owner.group(1)), 0)
        except ProcessLookupError:
            shutil.rmtree(os.path.join(base, entry), ignore_errors=True)
        except PermissionError:
            pass
    return tempfile.mkdtemp(prefix=f"probe-{name}-{os.getpid()}-")


def start_browser(command, env):
    """The browser in a session of its own, ending with the probe, also when the probe is killed
    before it can end it: one left behind keeps its windows, and on KWin its text input, while the
    next test runs."""
    return subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--"] + command, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)


def main():
    name = sys.argv[1]
    if name not in ("chromium", "firefox-esr", "chromium-wayland"):
        sys.exit(f"no such browser: {name}")
    sys.stdout.reconfigure(encoding="utf-8")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = new_profile(name)
    # Without a session bus, Chromium waits a minute for one to be started for it.
    env = dict(os.environ, NO_AT_BRIDGE="1", MOZ_CRASHREPORTER_DISABLE="1",
               DBUS_SESSION_BUS_ADDRESS="disabled:")
    browser = start_browser(
        browser_command(name, f"http://127.0.0.1:{server.server_address[1]}/", profile), env)
    if name == "chromium-wayland":
        return serve_wayland(browser, profile, server)
    x = display.Display()
    f9 = x.keysym_to_keycode(XK.string_to_keysym("F9"))

    def read_text(timeout):
        xtest.fake_input(x, X.KeyPress, f9)
        xtest.fake_input(x, X.KeyRelease, f9)
        x.sync()
        return wait_for("/text", timeout)

    try:
        # A window manager may leave a new window without the focus while another had it.
        for _ in range(45):
            try:
                wait_for("/ready", 2)
                break
            except queue.Empty:
                subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(browser.pid),
                                "windowactivate"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=10)
        else:
            raise TimeoutError("the page never had the focus")
        # A focused page can still miss the first key presses (Chromium drops a few while it
        # sets up its input path), so the probe is ready once a press of its own came through.
        for _ in range(600):
            try:
                read_text(0.2)
                break
            except queue.Empty:
                pass
        # An earlier press that came through late would answer the first command.
        time.sleep(0.5)
        while not posted.empty():
            posted.get()
        answer("ready")
        for line in sys.stdin:
            answer(read_text(30) if line.strip() == "text" else None)
    finally:
        os.killpg(browser.pid, signal.SIGKILL)
        browser.wait()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


def serve_wayland(browser, profile, server):
    try:
        wait_for("/ready", 90)
        answer("ready")
        for line in sys.stdin:
            command = line.strip()
            if command == "text":
                answer(wait_for("/text", 30))
            elif command == "poll":
                try:
                    answer(wait_for("/text", 0.3))
                except queue.Empty:
                    answer(None)
            else:
                answer(None)
    finally:
        os.killpg(browser.pid, signal.SIGKILL)
        browser.wait()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
