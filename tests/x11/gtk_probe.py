"""A GTK 3 window that tells what the toolkit made of the input it received.

The window sits at the root's origin: a click area at y 0-199, a text view at y 200-399 with
the keyboard focus, and a list of six rows, 40 pixels each, at y 400-639 that selects as file
lists do (shift extends, ctrl adds). Commands on standard input, one a line, each answered by one
JSON line:
  presses  the button presses seen since the last ask, as [button, clicks] pairs (clicks 1, 2 or
           3 for GTK's single, double and triple press events)
  held     the modifiers held at each of those presses, as lists of names ("shift", "control",
           "alt", "super"), cleared with them by "presses"
  text     the text view's contents, which are then cleared
  selected the indexes of the list's selected rows
  stall MS answers "stalled", then handles no event for MS milliseconds, as a busy application
  stall-at-key MS  answers "armed"; the next key press the window handles then keeps it from
           handling any event for MS milliseconds, as an application busy with what a key did
It prints "ready" once the window is mapped and focused.
"""
import json
import os
import sys
import time

os.environ["NO_AT_BRIDGE"] = "1"
os.environ["GDK_BACKEND"] = "x11"

import gi  # noqa: E402

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

CLICKS = {
    Gdk.EventType.BUTTON_PRESS: 1,
    Gdk.EventType.DOUBLE_BUTTON_PRESS: 2,
    Gdk.EventType.TRIPLE_BUTTON_PRESS: 3,
}

sys.stdout.reconfigure(encoding="utf-8")
presses = []
held = []
MODIFIERS = [
    ("shift", Gdk.ModifierType.SHIFT_MASK),
    ("control", Gdk.ModifierType.CONTROL_MASK),
    ("alt", Gdk.ModifierType.MOD1_MASK),
    ("super", Gdk.ModifierType.SUPER_MASK | Gdk.ModifierType.MOD4_MASK),
]
window = Gtk.Window(title="probe")
window.set_default_size(600, 640)
window.move(0, 0)
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
area = Gtk.EventBox()
area.set_size_request(600, 200)


def on_press(_widget, event):
    presses.append([event.button, CLICKS.get(event.type, 0)])
    held.append([name for name, mask in MODIFIERS if event.state & mask])


area.connect("button-press-event", on_press)
stall_at_key = []


def on_key(_widget, _event):
    if stall_at_key:
        time.sleep(stall_at_key.pop() / 1000)
    return False


view = Gtk.TextView()
view.set_size_request(600, 200)
rows = Gtk.ListBox()
rows.set_selection_mode(Gtk.SelectionMode.MULTIPLE)
rows.set_activate_on_single_click(False)
for n in range(6):
    label = Gtk.Label(label=f"row {n}")
    label.set_size_request(600, 40)
    rows.add(label)
box.pack_start(area, False, False, 0)
box.pack_start(view, False, False, 0)
box.pack_start(rows, False, False, 0)
window.add(box)


def settle():
    # Every event the server sent before this point is then in the queue, and handled.
    window.get_display().sync()
    while Gtk.events_pending():
        Gtk.main_iteration_do(False)


def answer(value):
    sys.stdout.write(json.dumps(value, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def on_command(channel, _condition):
    line = channel.readline()
    if not line:
        Gtk.main_quit()
        return False
    command = line.strip()
    if command.startswith("stall "):
        answer("stalled")
        time.sleep(int(command.split()[1]) / 1000)
        return True
    if command.startswith("stall-at-key "):
        stall_at_key[:] = [int(command.split()[1])]
        answer("armed")
        return True
    settle()
    if command == "presses":
        answer(presses[:])
        presses.clear()
        held.clear()
    elif command == "held":
        answer(held[:])
    elif command == "selected":
        answer(sorted(row.get_index() for row in rows.get_selected_rows()))
    elif command == "text":
        buffer = view.get_buffer()
        answer(buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(), True))
        buffer.set_text("")
    else:
        answer(None)
    return True


announced = False


def on_focus(*_args):
    global announced
    if not announced:
        announced = True
        answer("ready")
    return False


def on_map(*_args):
    view.grab_focus()
    window.get_window().focus(Gdk.CURRENT_TIME)
    return False


window.connect("key-press-event", on_key)
window.connect("map-event", on_map)
window.connect("focus-in-event", on_focus)
window.show_all()
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_command)
Gtk.main()
