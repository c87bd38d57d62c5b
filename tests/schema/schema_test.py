#!/usr/bin/env python3
"""The protocol's schema against replies the helper sends and replies it never sends: each one
named, with the definition it is held to and whether that definition allows it."""
import json
import pathlib
import sys
import unittest

try:
    from jsonschema import Draft202012Validator
except ImportError:
    # Debian's python3-jsonschema, which scripts/install-deps brings on Linux; elsewhere a skip.
    if sys.platform.startswith("linux"):
        raise
    print("no jsonschema module for this Python: the schema goes unchecked")
    sys.exit(77)

TOP = pathlib.Path(__file__).resolve().parents[2]
SCHEMA = json.loads((TOP / "schema" / "input-helper.schema.json").read_text())
RUNNING = {"name": "Files", "bundleId": "org.gnome.Nautilus", "pid": 4242, "active": True}
INSTALLED = {"name": "Files", "bundleId": "org.gnome.Nautilus"}

# (what, definition, value, allowed)
CASES = [
    ("an id of every JSON kind", "reply", {"id": [None, {"a": 2.5}, "x", True], "ok": True}, True),
    ("a null id", "pingReply", {"id": None, "ok": True, "version": 1}, True),
    ("a real id", "done", {"id": -0.5, "ok": True}, True),
    ("no id", "done", {"ok": True}, False),
    ("another version", "pingReply", {"id": 1, "ok": True, "version": 2}, False),
    ("ok as a text", "done", {"id": 1, "ok": "true"}, False),
    ("a key no command adds", "done", {"id": 1, "ok": True, "app": {}}, False),
    ("no application", "frontmostReply", {"id": 0, "ok": True, "app": {}}, True),
    ("half a record", "frontmostReply", {"id": 0, "ok": True, "app": {"name": "a"}}, False),
    ("the largest pid", "runningApp", {**RUNNING, "pid": 2**31 - 1}, True),
    ("a pid beyond 32 bits", "runningApp", {**RUNNING, "pid": 2**31}, False),
    ("a fractional pid", "runningApp", {**RUNNING, "pid": 1.5}, False),
    ("60 applications", "appsReply", {"id": 0, "ok": True, "apps": [RUNNING] * 60}, True),
    ("61 applications", "appsReply", {"id": 0, "ok": True, "apps": [RUNNING] * 61}, False),
    ("an installed record among apps", "appsReply", {"id": 0, "ok": True, "apps": [INSTALLED]},
     False),
    ("nothing found", "resolveReply", {"id": 0, "ok": True, "app": {}, "found": False}, True),
    ("found without saying so", "resolveReply", {"id": 0, "ok": True, "app": INSTALLED}, False),
    ("a launch", "openReply", {"id": 0, "ok": True, "app": INSTALLED}, True),
    ("no such application", "openReply",
     {"id": 0, "ok": False, "error": "no app with that name is installed"}, True),
    ("a failed open with a record", "openReply",
     {"id": 0, "ok": False, "error": "no app with that name is installed", "app": {}}, False),
    ("a launch that failed", "openReply",
     {"id": 0, "ok": False, "error": "the application could not be launched", "app": INSTALLED},
     True),
    ("a failed launch of an entry that could not be read", "openReply",
     {"id": 0, "ok": False, "error": "the application could not be launched", "app": {}}, True),
    ("a failed launch without its record", "openReply",
     {"id": 0, "ok": False, "error": "the application could not be launched"}, False),
    ("a failed launch of a running application", "openReply",
     {"id": 0, "ok": False, "error": "the application could not be launched", "app": RUNNING},
     False),
    ("a key failing as a launch does", "keyReply",
     {"id": 0, "ok": False, "error": "the application could not be launched"}, False),
    ("open failing as a key does", "openReply",
     {"id": 0, "ok": False, "error": "unknown key combination"}, False),
    ("text that could not be typed", "typeReply",
     {"id": 0, "ok": False, "error": "text could not be typed"}, True),
    ("type failing as a key does", "typeReply",
     {"id": 0, "ok": False, "error": "unknown key combination"}, False),
    ("an unknown combination", "keyReply",
     {"id": 0, "ok": False, "error": "unknown key combination"}, True),
    ("an unknown command", "reply", {"id": {}, "ok": False, "error": "unknown command"}, True),
    ("an error text of its own", "reply", {"id": 0, "ok": False, "error": "failed"}, False),
    ("a failure without its text", "reply", {"id": 0, "ok": False}, False),
    ("a boolean as a number", "secureFocusReply", {"id": 0, "ok": True, "secure": 1}, False),
    ("a click with unknown modifiers", "clickReply",
     {"id": 0, "ok": False, "error": "unknown key combination"}, True),
    ("two displays", "screensReply",
     {"id": 0, "ok": True, "screens": [
         {"x": 0.0, "y": 0.0, "width": 1280.0, "height": 800.0, "scale": 1.5, "primary": True},
         {"x": 1280.0, "y": 0.0, "width": 1024.0, "height": 768.0, "scale": 1.0,
          "primary": False}]}, True),
    ("no display", "screensReply", {"id": 0, "ok": True, "screens": []}, True),
    ("a display without its scale", "screensReply",
     {"id": 0, "ok": True, "screens": [{"x": 0, "y": 0, "width": 1, "height": 1,
                                        "primary": True}]}, False),
    ("the pointer", "pointerReply", {"id": 0, "ok": True, "x": 10.5, "y": -2.0}, True),
    ("the pointer as a point record", "pointerReply",
     {"id": 0, "ok": True, "point": {"x": 1, "y": 2}}, False),
]


class Schema(unittest.TestCase):
    def test_is_a_valid_draft_2020_12_schema(self):
        Draft202012Validator.check_schema(SCHEMA)

    def test_allows_what_the_helper_sends_and_nothing_else(self):
        for what, definition, value, allowed in CASES:
            with self.subTest(what):
                validator = Draft202012Validator(
                    {"$ref": f"#/$defs/{definition}", "$defs": SCHEMA["$defs"]})
                self.assertEqual(validator.is_valid(value), allowed)


if __name__ == "__main__":
    unittest.main()
