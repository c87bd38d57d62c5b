"""Test applications for the application list, one kind per run:

  pair      one process with two plain X windows, WM_CLASS "pair"/"Pair", _NET_WM_PID set
  utility   one skip-taskbar utility window, WM_CLASS "util"/"Util", without _NET_WM_PID (its
            owner is known only through the X-Resource extension)
  gtk       a GTK 3 window (WM_CLASS from the program name "org.example.Fixture") with a plain
            entry and a password entry

Each prints "ready" and its window ids, in hex, once every window is mapped, then reads commands
on standard input: "focus plain" and "focus password" (gtk only) move the keyboard focus and
answer "ok" once the toolkit has it there. End of input ends it.
"""
import os
import select
import sys


def xlib_windows(kind):
    from Xlib import X, Xatom, display

    d = display.Display()
    screen = d.screen()
    frames = {
        "pair": [(60, 80, 300, 200), (700, 80, 300, 200)],
        "utility": [(60, 500, 300, 200)],
    }[kind]
    windows = []
    for x, y, w, h in frames:
        win = screen.root.create_window(
            x, y, w, h, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
            background_pixel=screen.white_pixel, event_mask=X.StructureNotifyMask)
        win.set_wm_normal_hints(flags=1 | 2, x=x, y=y, width=w, height=h)  # USPosition, USSize
        if kind == "pair":
            win.set_wm_class("pair", "Pair")
            win.set_wm_name("pair window")
            win.change_property(d.intern_atom("_NET_WM_PID"), Xatom.CARDINAL, 32, [os.getpid()])
        else:
            win.set_wm_class("util", "Util")
            win.set_wm_name("utility window")
            win.change_property(d.intern_atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32,
                                [d.intern_atom("_NET_WM_WINDOW_TYPE_UTILITY")])
            win.change_property(d.intern_atom("_NET_WM_STATE"), Xatom.ATOM, 32,
                                [d.intern_atom("_NET_WM_STATE_SKIP_TASKBAR")])
        win.map()
        windows.append(win)
    mapped = set()
    while len(mapped) < len(windows):
        event = d.next_event()
        if event.type == X.MapNotify:
            mapped.add(event.window.id)
    print("ready " + " ".join(hex(w.id) for w in windows), flush=True)
    while True:
        readable, _, _ = select.select([sys.stdin, d.fileno()], [], [])
        if sys.stdin in readable and not sys.stdin.readline():
            return
        while d.pending_events():
            d.next_event()


def gtk_window():
    os.environ["GDK_BACKEND"] = "x11"
    import gi

    gi.require_version("Gtk", "3.0")
    from gi.repository import GLib

    # Before GTK starts: its display takes WM_CLASS from the program name then.
    GLib.set_prgname("org.example.Fixture")
    from gi.repository import Gtk
    window = Gtk.Window(title="fixture")
    window.set_default_size(300, 120)
    window.move(400, 500)
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    plain = Gtk.Entry()
    password = Gtk.Entry()
    password.set_visibility(False)
    box.pack_start(plain, False, False, 0)
    box.pack_start(password, False, False, 0)
    window.add(box)
    entries = {"plain": plain, "password": password}
    waiting = []

    def settle_and_answer():
        if waiting and waiting[0].has_focus():
            waiting.pop()
            print("ok", flush=True)
        return bool(waiting)

    def on_command(channel, _condition):
        line = channel.readline()
        if not line:
            Gtk.main_quit()
            return False
        words = line.split()
        if len(words) == 2 and words[0] == "focus" and words[1] in entries:
            window.present()
            entries[words[1]].grab_focus()
            waiting.append(entries[words[1]])
            GLib.timeout_add(10, settle_and_answer)
        return True

    def on_mapped(*_):
        window.get_display().sync()
        print("ready " + hex(window.get_window().get_xid()), flush=True)

    window.connect("map-event", on_mapped)
    window.connect("destroy", Gtk.main_quit)
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP,
                      on_command)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    kind = sys.argv[1]
    if kind == "gtk":
        gtk_window()
    else:
        xlib_windows(kind)
