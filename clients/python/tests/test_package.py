"""The package as an application gets it: built into a wheel from pyproject.toml, installed
apart from the source tree, imported by name and used."""
import json
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

from conftest import HELPER

SOURCE = Path(__file__).resolve().parents[1]
USE = """
import json, sys
from input_helper import CommandError, InputHelper
with InputHelper(sys.argv[1], env={}) as helper:
    version, apps = helper.ping(), helper.apps()
    try:
        helper.key("nokey")
    except CommandError as error:
        print(json.dumps({"version": version, "apps": apps, "error": error.error}))
"""


def pip(*args):
    # Nothing to fetch: the package has no dependencies, and the build uses what is installed.
    command = [sys.executable, "-m", "pip", *args, "--no-index", "--no-cache-dir", "-q"]
    subprocess.run(command, check=True, capture_output=True)


def test_installs_from_its_wheel_and_drives_the_helper(tmp_path):
    source = tmp_path / "source"
    skipped = shutil.ignore_patterns("tests", "__pycache__", "*.egg-info", ".pytest_cache")
    shutil.copytree(SOURCE, source, ignore=skipped)
    pip("wheel", "--no-deps", "--no-build-isolation", "-w", str(tmp_path), str(source))
    (wheel,) = tmp_path.glob("*.whl")
    names = zipfile.ZipFile(wheel).namelist()
    assert {"input_helper/__init__.py", "input_helper/py.typed"} <= set(names)
    assert not [n for n in names if not n.startswith(("input_helper/", "input_helper-"))]
    # The wheel carries the repository's own licence, word for word, and says which it is.
    with zipfile.ZipFile(wheel) as archive:
        (licence,) = [n for n in names if n.endswith(".dist-info/LICENSE")]
        assert archive.read(licence) == (SOURCE.parent.parent / "LICENSE").read_bytes()
        (metadata,) = [n for n in names if n.endswith(".dist-info/METADATA")]
        assert "License: MIT" in archive.read(metadata).decode()

    pip("install", "--target", str(tmp_path / "site"), str(wheel))
    # -I: nothing from the source tree or the environment, only the installed copy.
    program = f"import sys; sys.path.insert(0, {str(tmp_path / 'site')!r})\n{USE}"
    run = subprocess.run(
        [sys.executable, "-I", "-c", program, HELPER],
        check=True,
        capture_output=True,
        text=True,
        cwd=tmp_path,
    )
    assert json.loads(run.stdout) == {"version": 1, "apps": [], "error": "unknown key combination"}
