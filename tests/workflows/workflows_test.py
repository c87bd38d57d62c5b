#!/usr/bin/env python3
"""The hosted workflows, checked here since no runner starts them on every change: each parses,
each step's shell script is valid bash, a secret reaches only the steps that name it in their
own env, never the whole job, where the build and the tests run code from outside; and the
release's notarize step fetches the log of a submission that was not accepted."""
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

try:
    import yaml
except ImportError:
    # Debian's python3-yaml, which scripts/install-deps brings on Linux; elsewhere a skip.
    if sys.platform.startswith("linux"):
        raise
    print("no yaml module for this Python: the workflows go unchecked")
    sys.exit(77)

TOP = pathlib.Path(__file__).resolve().parents[2]
WORKFLOWS = sorted((TOP / ".github" / "workflows").glob("*.yml"))
# A value that is nothing but a secret: in a job's or the workflow's env it reaches every step.
WHOLE_SECRET = re.compile(r"\s*\$\{\{\s*secrets\.\w+\s*\}\}\s*")


def secrets_shared_too_widely(workflow):
    """Where a secret's value is put where every step, or a shell script, gets it."""
    faults = []
    places = [("the workflow", workflow.get("env") or {})]
    for name, job in workflow["jobs"].items():
        places.append((f"job {name}", job.get("env") or {}))
        for number, step in enumerate(job.get("steps", []), 1):
            if "secrets." in step.get("run", ""):
                faults.append(f"job {name}, step {number}: its script names a secret")
    for where, env in places:
        for key, value in env.items():
            if WHOLE_SECRET.fullmatch(str(value)):
                faults.append(f"{where}: env {key} holds a secret for every step")
    return faults


class Workflows(unittest.TestCase):
    def test_there_are_workflows(self):
        self.assertTrue(WORKFLOWS)

    def test_each_parses_and_its_scripts_are_bash(self):
        for path in WORKFLOWS:
            workflow = yaml.safe_load(path.read_text())
            # YAML 1.1 reads the key "on" as true.
            self.assertTrue("on" in workflow or True in workflow, path.name)
            for name, job in workflow["jobs"].items():
                for number, step in enumerate(job["steps"], 1):
                    if "run" not in step:
                        continue
                    with self.subTest(workflow=path.name, job=name, step=number):
                        check = subprocess.run(["bash", "-n"], input=step["run"], text=True,
                                               capture_output=True)
                        self.assertEqual(check.returncode, 0, check.stderr)

    def test_secrets_reach_only_the_steps_that_use_them(self):
        for path in WORKFLOWS:
            with self.subTest(workflow=path.name):
                self.assertEqual(secrets_shared_too_widely(yaml.safe_load(path.read_text())), [])

    def test_the_check_sees_a_secret_given_to_a_whole_job(self):
        cases = [
            ({"env": {"KEY": "${{ secrets.KEY }}"}, "jobs": {}}, 1),
            ({"jobs": {"a": {"env": {"KEY": "${{secrets.KEY}}"}, "steps": []}}}, 1),
            ({"jobs": {"a": {"steps": [{"run": "echo ${{ secrets.KEY }}"}]}}}, 1),
            ({"jobs": {"a": {"env": {"SIGNING": "${{ secrets.KEY != '' }}"},
                             "steps": [{"env": {"KEY": "${{ secrets.KEY }}"}, "run": "x"}]}}}, 0),
        ]
        for workflow, faults in cases:
            with self.subTest(workflow=workflow):
                self.assertEqual(len(secrets_shared_too_widely(workflow)), faults)


def release_step(name):
    release = yaml.safe_load((TOP / ".github" / "workflows" / "release.yml").read_text())
    return next(step for step in release["jobs"]["macos"]["steps"] if step.get("name") == name)


# Stands in for xcrun: "notarytool submit" answers as the case says, "notarytool log" is noted.
FAKE_XCRUN = """#!/bin/sh
if [ "$2" = submit ]; then printf '%s\\n' "$SUBMIT_OUTPUT"; exit "$SUBMIT_STATUS"; fi
if [ "$2" = log ]; then echo "log $3" >>"$RUNNER_TEMP/calls"; fi
"""


class Notarize(unittest.TestCase):
    """The notarize step as a runner runs it (bash -e), with notarytool's answers stood in for: an
    invalid submission makes notarytool exit non-zero, and the step must still fetch the log."""

    def run_step(self, output, status):
        with tempfile.TemporaryDirectory() as folder:
            bin_folder = pathlib.Path(folder) / "bin"
            bin_folder.mkdir()
            for tool, body in (("xcrun", FAKE_XCRUN), ("ditto", "#!/bin/sh\n")):
                (bin_folder / tool).write_text(body)
                (bin_folder / tool).chmod(0o755)
            env = dict(os.environ, PATH=f"{bin_folder}:{os.environ['PATH']}", RUNNER_TEMP=folder,
                       SUBMIT_OUTPUT=output, SUBMIT_STATUS=str(status), NOTARY_APPLE_ID="a",
                       NOTARY_TEAM_ID="t", NOTARY_PASSWORD="p")
            run = subprocess.run(["bash", "-e", "-c", release_step("Notarize")["run"]], env=env,
                                 capture_output=True, text=True)
            calls = pathlib.Path(folder) / "calls"
            return run.returncode, calls.read_text() if calls.exists() else ""

    def test_the_log_is_fetched_whenever_a_submission_is_not_accepted(self):
        cases = [
            ('{"id": "abc", "status": "Invalid"}', 1, 1, "log abc\n"),
            ('{"id": "abc", "status": "Rejected"}', 0, 1, "log abc\n"),
            ('{"id": "abc", "status": "Accepted"}', 0, 0, ""),
            ("Error: HTTP status code: 401", 69, 1, ""),
        ]
        for output, status, step_status, calls in cases:
            with self.subTest(output=output, status=status):
                self.assertEqual(self.run_step(output, status), (step_status, calls))


if __name__ == "__main__":
    unittest.main()
