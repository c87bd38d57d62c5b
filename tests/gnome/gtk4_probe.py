"""A GTK 4 window on Wayland with a text view holding the keyboard focus.

  gtk4_probe.py APP_ID

Prints "ready" once mapped, then answers commands on standard input, one JSON line each:
  text     the text view's contents, which are then cleared
  active   whether the window is the active one
End of input ends it.
"""
import json
import sys
import time

import gi

gi.require_version("Gtk", "4.0")
from gi.repository import GLib, Gtk  # noqa: E402

APP_ID = sys.argv[1]
GLib.set_prgname(APP_ID)
sys.stdout.reconfigure(encoding="utf-8")
Gtk.init()
window = Gtk.Window(title=APP_ID)
view = Gtk.TextView()
window.set_child(view)
loop = GLib.MainLoop()


def answer(value):
    sys.stdout.write(json.dumps(value, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def settle():
    deadline = time.monotonic() + 0.05
    context = GLib.MainContext.default()
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        time.sleep(0.002)


def on_command(channel, _condition):
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    settle()
    words = line.split()
    if words == ["text"]:
        buffer = view.get_buffer()
        answer(buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(), True))
        buffer.set_text("")
    elif words == ["active"]:
        answer(window.is_active())
    else:
        answer(None)
    return True


def on_mapped(*_args):
    view.grab_focus()
    settle()
    answer("ready")
    return False


window.connect("map", lambda *_a: GLib.idle_add(on_mapped))
window.connect("close-request", lambda *_a: loop.quit())
window.present()
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_command)
loop.run()
