#!/usr/bin/env python3
"""The hosted workflows, checked here since no runner starts them on every change: each parses,
each step's shell script is valid bash, and a secret reaches only the steps that name it in their
own env, never the whole job, where the build and the tests run code from outside."""
import pathlib
import re
import subprocess
import sys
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


if __name__ == "__main__":
    unittest.main()
