"""A GTK 3 window on Wayland that tells what the toolkit made of the input it received.

  wayland_probe.py APP_ID [stays]

The window takes the whole output (the compositor tiles it) or its half beside another: a
pointer area on top, then a plain entry, a password entry and a text view with the keyboard
focus. Its app id and title are APP_ID. It prints "ready" once mapped, then answers commands on
standard input, one JSON line each:
  events           what happened since the last ask, oldest first:
                   ["enter", x, y], ["motion", x, y], ["press", button, clicks, x, y],
                   ["release", button, x, y], ["held", [modifiers]] after a press made
                   while modifiers were held,
                   ["scroll", dx, dy], ["key", keyval name, [modifiers]]
                   (points relative to the window; clicks 1, 2 or 3 for GTK's single, double and
                   triple presses; scroll deltas in GTK's smooth units)
  text             the text view's contents, which are then cleared
  focus WHAT       moves the focus to "plain", "password" or "view"; answers once it is there
  plain            the plain entry's contents, which are then cleared
  where WHAT       the middle of "plain", "password" or "view", relative to the window
  active           whether the window is the active one
  size             the width and height of the window's last drawn frame
End of input ends it.
"""
import json
import sys
import time

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import GLib  # noqa: E402

APP_ID = sys.argv[1]
# Started from a desktop entry, with nothing on standard input: it stays until it is ended.
STAYS = sys.argv[2:] == ["stays"]
# Before GTK starts: the Wayland app id comes from the program name.
GLib.set_prgname(APP_ID)
from gi.repository import Gdk, Gtk  # noqa: E402

CLICKS = {
    Gdk.EventType.BUTTON_PRESS: 1,
    Gdk.EventType.DOUBLE_BUTTON_PRESS: 2,
    Gdk.EventType.TRIPLE_BUTTON_PRESS: 3,
}
MODIFIERS = [
    (Gdk.ModifierType.SHIFT_MASK, "shift"),
    (Gdk.ModifierType.CONTROL_MASK, "ctrl"),
    (Gdk.ModifierType.MOD1_MASK, "alt"),
    (Gdk.ModifierType.SUPER_MASK, "super"),
]

sys.stdout.reconfigure(encoding="utf-8")
events = []
window = Gtk.Window(title=APP_ID)
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
area = Gtk.EventBox()
area.set_size_request(300, 300)
area.add_events(Gdk.EventMask.POINTER_MOTION_MASK | Gdk.EventMask.SMOOTH_SCROLL_MASK
                | Gdk.EventMask.ENTER_NOTIFY_MASK)
plain = Gtk.Entry()
password = Gtk.Entry()
password.set_visibility(False)
view = Gtk.TextView()
for widget, expand in ((area, False), (plain, False), (password, False), (view, True)):
    box.pack_start(widget, expand, expand, 0)
window.add(box)
focusable = {"plain": plain, "password": password, "view": view}


def point(event):
    return [round(event.x, 1), round(event.y, 1)]


def on_press(_widget, event):
    events.append(["press", event.button, CLICKS.get(event.type, 0)] + point(event))
    held = [name for mask, name in MODIFIERS if event.state & mask]
    if held:
        events.append(["held", held])


def on_scroll(_widget, event):
    ok, dx, dy = event.get_scroll_deltas()
    if ok:
        events.append(["scroll", dx, dy])
    return True


def on_key(_widget, event):
    names = [name for mask, name in MODIFIERS if event.state & mask]
    events.append(["key", Gdk.keyval_name(event.keyval), names])
    return False


area.connect("button-press-event", on_press)
area.connect("button-release-event",
             lambda _w, e: events.append(["release", e.button] + point(e)))
area.connect("motion-notify-event", lambda _w, e: events.append(["motion"] + point(e)))
area.connect("enter-notify-event", lambda _w, e: events.append(["enter"] + point(e)))
area.connect("scroll-event", on_scroll)
window.connect("key-press-event", on_key)


def answer(value):
    sys.stdout.write(json.dumps(value, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def settle():
    # Every event the compositor sent before this point is then handled. GTK holds pointer
    # motion back for the next frame, which comes within a few of the output's 60 a second.
    window.get_display().sync()
    deadline = time.monotonic() + 0.05
    while time.monotonic() < deadline:
        while Gtk.events_pending():
            Gtk.main_iteration_do(False)
        time.sleep(0.002)


def answer_when_focused(widget):
    if widget.has_focus():
        answer("ok")
        return False
    return True


def on_command(channel, _condition):
    line = channel.readline()
    if not line:
        if not STAYS:
            Gtk.main_quit()
        return False
    settle()
    words = line.split()
    if words == ["events"]:
        answer(events[:])
        events.clear()
    elif words == ["text"]:
        buffer = view.get_buffer()
        answer(buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(), True))
        buffer.set_text("")
    elif words == ["plain"]:
        answer(plain.get_text())
        plain.set_text("")
    elif len(words) == 2 and words[0] == "where" and words[1] in focusable:
        widget = focusable[words[1]]
        middle = widget.translate_coordinates(window, widget.get_allocated_width() // 2,
                                              widget.get_allocated_height() // 2)
        # PyGObject gives the two coordinates, after the success flag in some versions.
        answer(list(middle[-2:]))
    elif len(words) == 2 and words[0] == "focus" and words[1] in focusable:
        focusable[words[1]].grab_focus()
        GLib.timeout_add(10, answer_when_focused, focusable[words[1]])
    elif words == ["active"]:
        answer(window.is_active())
    elif words == ["size"]:
        answer(painted)
    else:
        answer(None)
    return True


def on_map(*_args):
    view.grab_focus()
    settle()
    answer("ready")
    return False


painted = [0, 0]


def on_painted(_clock):
    painted[:] = [window.get_allocated_width(), window.get_allocated_height()]


window.connect("realize", lambda w: w.get_frame_clock().connect("after-paint", on_painted))
window.connect("map-event", on_map)
window.connect("destroy", Gtk.main_quit)
window.show_all()
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_command)
Gtk.main()
