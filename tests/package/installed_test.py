"""The packages scripts/package writes into dist/, used as a parent application's developer gets
them: installed offline into a project of their own, with no path to the helper configured, the
program types into a GTK window on a private X server. The Linux helpers inside are checked
against the libraries and the glibc baseline they promise.

Run after scripts/package: /usr/bin/python3 -m pytest tests/package"""
import json
import os
import platform
import shutil
import subprocess
import sys
import tarfile
import zipfile
from pathlib import Path

import pytest

TOP = Path(__file__).resolve().parents[2]
DIST = TOP / "dist"
CHECK = TOP / "scripts" / "check-linux-binary"
PROBE = TOP / "tests" / "x11" / "gtk_probe.py"
TEXT = "héllo wörld ✓ 👋 Привет 你好"
HOST = {"x86_64": "linux-x64", "aarch64": "linux-arm64"}[platform.machine()]
PROCESSOR = {"linux-x64": "x86_64", "linux-arm64": "aarch64"}
# What scripts/package makes on this machine: arm64 is cross-built on x86_64.
MADE = {"x86_64": ["linux-x64", "linux-arm64"], "aarch64": ["linux-arm64"]}[platform.machine()]
# Nothing that leads to a helper: no INPUT_HELPER_PATH, and a PATH without one.
BARE = {"PATH": "/usr/bin:/bin", "HOME": os.environ.get("HOME", "/root")}

if not sys.platform.startswith("linux"):
    pytest.skip("the Linux packages", allow_module_level=True)


def one(pattern):
    found = sorted(DIST.glob(pattern))
    assert len(found) == 1, f"dist/ holds {found} for {pattern}: run scripts/package first"
    return found[0]


def packaged_helper(name, into):
    """The helper inside a platform's npm package, and the same file inside its wheel."""
    with tarfile.open(one(f"input-helper-{name}-*.tgz")) as archive:
        member = archive.getmember("package/bin/input-helper")
        assert member.mode & 0o111, "the packaged helper is not executable"
        npm = archive.extractfile(member).read()
    with zipfile.ZipFile(one(f"input_helper-*-manylinux_*_{PROCESSOR[name]}.whl")) as wheel:
        item = wheel.getinfo("input_helper/bin/input-helper")
        assert (item.external_attr >> 16) & 0o111, "the wheel's helper is not executable"
        assert wheel.read(item) == npm, "the wheel and the npm package hold different helpers"
    path = into / f"input-helper-{name}"
    path.write_bytes(npm)
    path.chmod(0o755)
    return path


@pytest.mark.parametrize("name", MADE)
def test_the_packaged_helper_loads_only_stable_libraries_and_old_enough_glibc(name, tmp_path):
    helper = packaged_helper(name, tmp_path)
    check = subprocess.run([CHECK, helper, PROCESSOR[name]], capture_output=True, text=True)
    assert check.returncode == 0, check.stdout + check.stderr
    assert "newest glibc version asked for" in check.stdout


def test_the_check_refuses_a_helper_linked_to_this_systems_icu():
    ordinary = TOP / "build" / "input-helper"
    if not ordinary.exists():
        pytest.skip("no ordinary build to hold against the check")
    check = subprocess.run([CHECK, ordinary, platform.machine()], capture_output=True, text=True)
    assert check.returncode == 1
    assert "loads libicuuc.so." in check.stdout and "C++ runtime" in check.stdout, check.stdout


@pytest.mark.parametrize("name", MADE)
def test_the_packaged_helper_answers_with_the_icu_data_it_carries(name, tmp_path):
    helper = packaged_helper(name, tmp_path)
    command = [str(helper)]
    if PROCESSOR[name] != platform.machine():
        # Cross-built: run through qemu, with the arm64 libraries installed beside this system's.
        if shutil.which("qemu-aarch64") is None:
            pytest.skip("no qemu-aarch64 to run the cross-built helper")
        command = ["qemu-aarch64", str(helper)]
    # A combination is split into characters by ICU's grapheme rules, which the helper carries
    # in its own cut of ICU's data: without them "ctrl+a" is unknown too.
    requests = [
        {"id": 1, "cmd": "ping"},
        {"id": 2, "cmd": "key", "keys": "ctrl+a"},
        {"id": 3, "cmd": "key", "keys": "ctrl+nokey"},
    ]
    run = subprocess.run(command, input="".join(json.dumps(r) + "\n" for r in requests),
                         capture_output=True, text=True, env=BARE, timeout=60)
    assert [json.loads(line) for line in run.stdout.splitlines()] == [
        {"id": 1, "ok": True, "version": 1},
        {"id": 2, "ok": True},
        {"id": 3, "ok": False, "error": "unknown key combination"},
    ]
    assert run.stderr == ""


class Display:
    """A private Xvfb and the GTK probe's window on it, which has the keyboard focus."""

    def __init__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as ready:
            number = ready.readline().strip()
        if not number:
            raise RuntimeError("Xvfb ended before it was ready")
        self.name = ":" + number
        self.probe = subprocess.Popen(["/usr/bin/python3", str(PROBE)],
                                      env=dict(os.environ, DISPLAY=self.name), text=True,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL)
        assert json.loads(self.probe.stdout.readline()) == "ready"

    def text(self):
        """What the window received since the last ask."""
        self.probe.stdin.write("text\n")
        self.probe.stdin.flush()
        return json.loads(self.probe.stdout.readline())

    def close(self):
        self.probe.stdin.close()
        self.probe.wait()
        self.server.terminate()
        self.server.wait()


@pytest.fixture(scope="module")
def display():
    if shutil.which("Xvfb") is None:
        pytest.skip("no Xvfb")
    display = Display()
    yield display
    display.close()


def run(command, cwd, env=BARE):
    done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, f"{command}: {done.stdout}{done.stderr}"
    return done.stdout


NODE_PROGRAM = """
import { InputHelper, locateHelper } from "input-helper";
const helper = new InputHelper({ env: { DISPLAY: process.argv[2] } });
await helper.type(process.argv[3]);
await helper.close();
console.log(locateHelper());
"""


def npm_project(tmp_path, *tarballs):
    app = tmp_path / "app"
    app.mkdir()
    (app / "package.json").write_text('{"name": "app", "private": true, "type": "module"}')
    # --offline: nothing is fetched; the other platforms' optional packages are skipped.
    npm = [shutil.which("npm"), "install", "--offline", "--no-audit", "--no-fund"]
    run(npm + [str(t) for t in tarballs], app, dict(BARE, npm_config_cache=str(tmp_path / "cache")))
    (app / "main.mjs").write_text(NODE_PROGRAM)
    return app


def test_the_npm_packages_installed_offline_type_into_a_window(display, tmp_path):
    app = npm_project(tmp_path, one("input-helper-[0-9]*.tgz"), one(f"input-helper-{HOST}-*.tgz"))
    used = run([shutil.which("node"), "main.mjs", display.name, TEXT], app).strip()
    assert used == str(app / "node_modules" / f"input-helper-{HOST}" / "bin" / "input-helper")
    assert display.text() == TEXT


def test_without_its_platform_package_the_npm_client_names_the_places_searched(tmp_path):
    app = npm_project(tmp_path, one("input-helper-[0-9]*.tgz"))
    failed = subprocess.run([shutil.which("node"), "main.mjs", ":0", "x"], cwd=app, env=BARE,
                            capture_output=True, text=True, timeout=60)
    assert failed.returncode != 0
    for place in ("INPUT_HELPER_PATH (not set)", f"input-helper-{HOST} (not installed)",
                  "the PATH (/usr/bin:/bin)"):
        assert place in failed.stderr, failed.stderr


PYTHON_PROGRAM = """
import sys
sys.path.insert(0, sys.argv[1])
from input_helper import InputHelper
with InputHelper(env={"DISPLAY": sys.argv[2]}) as helper:
    helper.type(sys.argv[3])
    print(helper.path)
"""


def test_the_wheel_installed_offline_types_into_a_window(display, tmp_path):
    site = tmp_path / "site"
    pip = ["/usr/bin/python3", "-m", "pip", "install", "--no-index", "--no-cache-dir", "-q"]
    run(pip + ["--target", str(site), str(one(f"input_helper-*_{platform.machine()}.whl"))],
        tmp_path)
    # -I: only the installed copy, nothing from the source tree or the environment.
    used = run(["/usr/bin/python3", "-I", "-c", PYTHON_PROGRAM, str(site), display.name, TEXT],
               tmp_path).strip()
    assert used == str(site / "input_helper" / "bin" / "input-helper")
    assert display.text() == TEXT


@pytest.mark.skipif(len(MADE) < 2, reason="only this processor's wheel is made here")
def test_pip_installs_no_wheel_made_for_another_processor(tmp_path):
    other = {"x86_64": "aarch64", "aarch64": "x86_64"}[platform.machine()]
    pip = ["/usr/bin/python3", "-m", "pip", "install", "--no-index", "--no-cache-dir"]
    wheel = one(f"input_helper-*_{other}.whl")
    refused = subprocess.run(pip + ["--target", str(tmp_path), str(wheel)], env=BARE,
                             capture_output=True, text=True, timeout=120)
    assert refused.returncode != 0
    assert "is not a supported wheel on this platform" in refused.stderr, refused.stderr
