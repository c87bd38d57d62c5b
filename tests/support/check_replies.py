"""Checks a helper's output against the protocol's schema: every line must be a reply that the
schema allows. Usage: check_replies.py SCHEMA [DEFINITION] < output. Prints each line that is
not, with the reason, and exits 1 if there was any. DEFINITION names another of the schema's
definitions to hold the lines to, such as "request" for what a client sends."""
import json
import sys
import threading

from jsonschema import Draft202012Validator


def offences(schema, definition, output):
    allowed = Draft202012Validator({"$ref": f"#/$defs/{definition}", "$defs": schema["$defs"]})
    lines = output.split(b"\n")
    if lines[-1]:
        yield lines[-1], "the last line has no line feed"
    for line in lines[:-1]:
        try:
            value = json.loads(line)
        except ValueError as error:
            yield line, f"not JSON: {error}"
            continue
        if not allowed.is_valid(value):
            yield line, f"not a {definition} the schema allows"


def check(found):
    with open(sys.argv[1], encoding="utf-8") as file:
        schema = json.load(file)
    definition = sys.argv[2] if len(sys.argv) > 2 else "reply"
    for line, why in offences(schema, definition, sys.stdin.buffer.read()):
        found.append(line)
        shown = line[:200].decode("utf-8", "replace")
        print(f"{shown}{'...' if len(line) > 200 else ''}: {why}")


found = []
# Echoed ids may nest a million levels deep, and the JSON reader recurses once a level: read
# them on a thread with room for that.
sys.setrecursionlimit(10**8)
threading.stack_size(1 << 30)
checker = threading.Thread(target=check, args=(found,))
checker.start()
checker.join()
sys.exit(1 if found else 0)
