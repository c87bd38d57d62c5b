"""What the end-to-end tables of the Wayland desktops (GNOME Shell, KWin) run alike: the probe
window each application shows, the helper's "type" samples read back from it, and the table's
loop over the applications."""
import json

from x11_end_to_end import pointer_rows
from xsession import Helper, Lines


class Probe(Lines):
    def __init__(self, program, argument, env):
        super().__init__(["/usr/bin/python3", program, argument], env)
        assert json.loads(self.read()) == "ready"
        # A browser's page answers its text at an F9 that comes after what was typed.
        self.needs_f9 = program.endswith("browser_wayland_probe.py")

    def text(self, press_f9):
        if self.needs_f9:
            press_f9()
        return json.loads(self.ask("text"))

    def active(self):
        return json.loads(self.ask("active"))


def f9_by(helper):
    return lambda: helper.timed({"cmd": "key", "keys": "f9"})


def type_samples(helper, probe, text, repeats):
    """The helper's "type" of text, repeats times into the probe: the samples, and how many times
    the window's text was exactly the text sent."""
    samples, right = [], 0
    for _ in range(repeats):
        samples.append(helper.timed({"cmd": "type", "text": text}))
        right += probe.text(f9_by(helper)) == text
    return samples, right


def application_table(applications, desktop, binary, repeats, only, focus, text_rows,
                      first_rows):
    """The table's header, then each of the applications (those named in only, or all): its heading row, the pointer rows in the first, text_rows(probe), which answers the
    IBus engine after the helper's text, and first_rows(probe) in the first alone. Each
    application is a probe window of its own; the engine must be the user's after each."""
    print(f"| {'command':<47} | pauses | total ms | above ms | above % | text")
    print(f"|{'-' * 49}|--------|-----------|----------|---------|------")
    user_engine = desktop.engine()
    for index, (name, program, more, argument) in enumerate(applications):
        if only and name not in only:
            continue
        probe = Probe(program, argument, dict(desktop.env, **more))
        print(f"| **{name}**{'':<{43 - len(name)}} |        |           |          |         |")
        if index == 0:
            helper = Helper([binary], desktop.env)
            focus(helper, probe)
            pointer_rows(helper, repeats)
            helper.close()
        engine = text_rows(probe)
        if index == 0:
            first_rows(probe)
        probe.close()
        if engine != user_engine:
            print(f"the IBus engine was {engine!r} after the helper, not {user_engine!r}")
    print(f"the IBus engine at the end: {desktop.engine()!r} (the user's: {user_engine!r})")
