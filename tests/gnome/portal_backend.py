"""A desktop portal for the GNOME tests: xdg-desktop-portal itself on a session bus of its own,
with a portal backend that stands for the user's consent dialog, approving (or refusing) what a
user would, and driving the remote-desktop and screen-cast sessions of the private GNOME Shell.

  portal_backend.py FOLDER [--version-2] [--mutter-refuses]

The shell's session bus is DBUS_SESSION_BUS_ADDRESS. The portal's bus is a new one, on which
mutter's own interfaces are not: a client there finds only the portal, as a sandboxed one does.
Prints {"bus": ADDRESS} once the portal answers there, then answers commands on stdin:

  asks          how many times the backend asked the user (a session started without a kept
                permission)
  refuse        the user refuses every dialog from now on; "approve" approves again
  options       the options of the last SelectDevices, SelectSources and Start, as JSON
  tokens        with --version-2: the restore tokens handed out, and those still valid

With --version-2 the script stands in for the portal itself, at the interface's version 2, which
keeps consent between sessions through restore tokens: the portal of this system is older.
With --mutter-refuses, mutter's remote-desktop service is on the portal's bus too, and refuses
every session.

Ends, with the portal and its bus, when stdin closes.
"""
import json
import os
import signal
import subprocess
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

BACKEND = "org.freedesktop.impl.portal.desktop.inputhelpertest"
DESKTOP = "inputhelpertest"
INTERFACES = "/usr/share/dbus-1/interfaces"
MUTTER_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
MUTTER_CAST = "org.gnome.Mutter.ScreenCast"


def interface(name):
    with open(os.path.join(INTERFACES, name + ".xml"), encoding="utf-8") as xml:
        return Gio.DBusNodeInfo.new_for_xml(xml.read()).lookup_interface(name)


def plain(value):
    """A GVariant's value for JSON: what does not convert is given as its text."""
    try:
        json.dumps(value)
        return value
    except TypeError:
        return str(value)


class Backend:
    def __init__(self, folder, mutter, portal_bus):
        self.folder = folder
        self.mutter = mutter
        self.bus = portal_bus
        self.asks = 0
        self.refusing = False
        self.sessions = {}
        self.options = {}

    # mutter's sessions, driven on the shell's bus.
    def mutter_call(self, name, path, iface, method, args, reply="()"):
        return self.mutter.call_sync(name, path, iface, method, args, GLib.VariantType(reply),
                                     Gio.DBusCallFlags.NONE, 5000, None)

    def session_call(self, session, method, args):
        self.mutter.call(MUTTER_DESKTOP, session["mutter"], MUTTER_DESKTOP + ".Session", method,
                         args, None, Gio.DBusCallFlags.NONE, 5000, None, None)

    def export(self, path, info, handler, properties):
        def on_call(_c, _s, _p, _i, method, parameters, invocation):
            handler(method, parameters, invocation)

        def on_get(_c, _s, _p, _i, name):
            return properties.get(name)

        return self.bus.register_object(path, info, on_call, on_get, None)

    def create_session(self, session_handle,
                       session_interface="org.freedesktop.impl.portal.Session"):
        (path,) = self.mutter_call(MUTTER_DESKTOP, "/org/gnome/Mutter/RemoteDesktop",
                                   MUTTER_DESKTOP, "CreateSession", None, "(o)").unpack()
        session = {"mutter": path, "streams": {}, "types": 3}

        def on_session(method, _parameters, invocation):
            if method == "Close":
                self.close(session_handle)
            invocation.return_value(None)

        session["object"] = self.export(session_handle, interface(session_interface),
                                        on_session, {"version": GLib.Variant("u", 1)})
        self.sessions[session_handle] = session

    def close(self, session_handle):
        session = self.sessions.pop(session_handle, None)
        if not session:
            return
        self.bus.unregister_object(session["object"])
        try:
            self.mutter_call(MUTTER_DESKTOP, session["mutter"], MUTTER_DESKTOP + ".Session",
                             "Stop", None)
        except GLib.Error:
            pass

    # The dialog: a user who approves grants what was asked, one who refuses grants nothing.
    def start(self, session_handle, answer, asking=True):
        session = self.sessions.get(session_handle)
        if asking:
            self.asks += 1
        if (asking and self.refusing) or not session:
            answer(1, {})
            return
        (session_id,) = self.mutter.call_sync(
            MUTTER_DESKTOP, session["mutter"], "org.freedesktop.DBus.Properties", "Get",
            GLib.Variant("(ss)", (MUTTER_DESKTOP + ".Session", "SessionId")),
            GLib.VariantType("(v)"),
            Gio.DBusCallFlags.NONE, 5000, None).unpack()
        (cast,) = self.mutter_call(
            MUTTER_CAST, "/org/gnome/Mutter/ScreenCast", MUTTER_CAST, "CreateSession",
            GLib.Variant("(a{sv})",
                         ({"remote-desktop-session-id": GLib.Variant("s", session_id)},)),
            "(o)").unpack()
        (stream,) = self.mutter_call(MUTTER_CAST, cast, MUTTER_CAST + ".Session", "RecordMonitor",
                                     GLib.Variant("(sa{sv})", ("", {})), "(o)").unpack()

        def on_stream_added(_c, _s, _p, _i, _signal, parameters):
            self.mutter.signal_unsubscribe(subscription[0])
            (node,) = parameters.unpack()
            (values,) = self.mutter.call_sync(
                MUTTER_CAST, stream, "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", (MUTTER_CAST + ".Stream", "Parameters")),
                GLib.VariantType("(v)"),
                Gio.DBusCallFlags.NONE, 5000, None).unpack()
            session["streams"][node] = stream
            properties = {"position": GLib.Variant("(ii)", values["position"]),
                          "size": GLib.Variant("(ii)", values["size"]),
                          "source_type": GLib.Variant("u", 1)}
            results = {"devices": GLib.Variant("u", session["types"]),
                       "streams": GLib.Variant("a(ua{sv})", [(node, properties)])}
            answer(0, results)

        subscription = [self.mutter.signal_subscribe(
            MUTTER_CAST, MUTTER_CAST + ".Stream", "PipeWireStreamAdded", stream, None,
            Gio.DBusSignalFlags.NONE, on_stream_added)]
        self.mutter_call(MUTTER_DESKTOP, session["mutter"], MUTTER_DESKTOP + ".Session", "Start",
                         None)

    def remote_desktop(self, method, parameters, invocation):
        args = parameters.unpack()
        done = GLib.Variant("(ua{sv})", (0, {}))
        if method == "CreateSession":
            self.create_session(args[1])
            invocation.return_value(done)
        elif method == "SelectDevices":
            self.options["SelectDevices"] = {k: plain(v) for k, v in args[3].items()}
            if args[1] in self.sessions:
                self.sessions[args[1]]["types"] = args[3].get("types", 3) & 3
            invocation.return_value(done)
        elif method == "Start":
            self.options["Start"] = {k: plain(v) for k, v in args[4].items()}
            self.start(args[1], lambda code, results: invocation.return_value(
                GLib.Variant("(ua{sv})", (code, results))))
        elif method.startswith("Notify"):
            self.notify(method, args)
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.NotSupported", method)

    # The notifications go on to mutter in the order they came, on one connection.
    def notify(self, method, args):
        session = self.sessions.get(args[0])
        if not session:
            return
        if method == "NotifyPointerMotionAbsolute":
            stream = session["streams"].get(args[2])
            if stream:
                self.session_call(session, method,
                                  GLib.Variant("(sdd)", (stream, args[3], args[4])))
        elif method == "NotifyPointerButton":
            self.session_call(session, method, GLib.Variant("(ib)", (args[2], bool(args[3]))))
        elif method == "NotifyPointerAxisDiscrete":
            self.session_call(session, method, GLib.Variant("(ui)", (args[2], args[3])))
        elif method == "NotifyKeyboardKeysym":
            self.session_call(session, method, GLib.Variant("(ub)", (args[2], bool(args[3]))))
        elif method == "NotifyKeyboardKeycode":
            self.session_call(session, method, GLib.Variant("(ub)", (args[2], bool(args[3]))))
        elif method == "NotifyPointerAxis":
            self.session_call(session, method, GLib.Variant("(ddu)", (args[2], args[3], 0)))
        elif method == "NotifyPointerMotion":
            self.session_call(session, method, GLib.Variant("(dd)", (args[2], args[3])))

    def screen_cast(self, method, parameters, invocation):
        args = parameters.unpack()
        if method == "SelectSources":
            self.options["SelectSources"] = {k: plain(v) for k, v in args[3].items()}
            invocation.return_value(GLib.Variant("(ua{sv})", (0, {})))
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.NotSupported", method)

    def publish(self):
        self.export("/org/freedesktop/portal/desktop",
                    interface("org.freedesktop.impl.portal.RemoteDesktop"), self.remote_desktop,
                    {"version": GLib.Variant("u", 1), "AvailableDeviceTypes": GLib.Variant("u", 3)})
        self.export("/org/freedesktop/portal/desktop",
                    interface("org.freedesktop.impl.portal.ScreenCast"), self.screen_cast,
                    {"version": GLib.Variant("u", 4), "AvailableSourceTypes": GLib.Variant("u", 1),
                     "AvailableCursorModes": GLib.Variant("u", 1)})

    def answer(self, command):
        if command == "asks":
            return self.asks
        if command == "refuse":
            self.refusing = True
            return True
        if command == "approve":
            self.refusing = False
            return True
        if command == "options":
            return self.options
        return None


class StandInPortal:
    """The portal itself, as its interface's version 2 describes it (xdg-desktop-portal 1.18 and
    later; Debian 12 has 1.16, whose version 1 keeps no remote-desktop consent): a session started
    with persist_mode 2 gets a restore token, and a later session that offers the token starts
    without asking. Each token serves once; the session it starts hands out the next."""

    def __init__(self, backend):
        self.backend = backend
        self.bus = backend.bus
        self.tokens = set()
        self.handed = []  # every token handed out, in order
        self.selected = {}

    def respond(self, sender, handle, code, results):
        self.bus.emit_signal(sender, handle, "org.freedesktop.portal.Request", "Response",
                             GLib.Variant("(ua{sv})", (code, results)))

    def request(self, invocation, options):
        sender = invocation.get_sender()
        token = options.get("handle_token", "t%d" % len(self.handed))
        handle = "/org/freedesktop/portal/desktop/request/%s/%s" % (
            sender[1:].replace(".", "_"), token)
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        return sender, handle

    def remote_desktop(self, method, parameters, invocation):
        args = parameters.unpack()
        backend = self.backend
        if method == "CreateSession":
            sender, handle = self.request(invocation, args[0])
            session = "/org/freedesktop/portal/desktop/session/%s/%s" % (
                sender[1:].replace(".", "_"), args[0].get("session_handle_token", "s"))
            backend.create_session(session, "org.freedesktop.portal.Session")
            self.respond(sender, handle, 0, {"session_handle": GLib.Variant("s", session)})
        elif method == "SelectDevices":
            options = args[1]
            backend.options["SelectDevices"] = {k: plain(v) for k, v in options.items()}
            sender, handle = self.request(invocation, options)
            restored = options.get("restore_token") in self.tokens
            if restored:
                self.tokens.discard(options["restore_token"])
            self.selected[args[0]] = {"persist": options.get("persist_mode", 0),
                                      "restored": restored}
            if args[0] in backend.sessions:
                backend.sessions[args[0]]["types"] = options.get("types", 3) & 3
            self.respond(sender, handle, 0, {})
        elif method == "Start":
            options = args[2]
            backend.options["Start"] = {k: plain(v) for k, v in options.items()}
            sender, handle = self.request(invocation, options)
            selected = self.selected.get(args[0], {"persist": 0, "restored": False})

            def answer(code, results):
                if code == 0 and selected["persist"] == 2:
                    token = "%08x-kept" % (len(self.handed) + 1)
                    self.tokens.add(token)
                    self.handed.append(token)
                    results["restore_token"] = GLib.Variant("s", token)
                    results["persist_mode"] = GLib.Variant("u", 2)
                self.respond(sender, handle, code, results)

            backend.start(args[0], answer, asking=not selected["restored"])
        elif method.startswith("Notify"):
            backend.notify(method, args)
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.NotSupported", method)

    def screen_cast(self, method, parameters, invocation):
        args = parameters.unpack()
        if method == "SelectSources":
            self.backend.options["SelectSources"] = {k: plain(v) for k, v in args[1].items()}
            sender, handle = self.request(invocation, args[1])
            self.respond(sender, handle, 0, {})
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.NotSupported", method)

    def publish(self):
        self.backend.export("/org/freedesktop/portal/desktop",
                            interface("org.freedesktop.portal.RemoteDesktop"), self.remote_desktop,
                            {"version": GLib.Variant("u", 2),
                             "AvailableDeviceTypes": GLib.Variant("u", 3)})
        self.backend.export("/org/freedesktop/portal/desktop",
                            interface("org.freedesktop.portal.ScreenCast"), self.screen_cast,
                            {"version": GLib.Variant("u", 4),
                             "AvailableSourceTypes": GLib.Variant("u", 1),
                             "AvailableCursorModes": GLib.Variant("u", 1)})


def refuse_as_mutter(bus):
    """mutter's remote-desktop service on the portal's bus, refusing every session, as a mutter
    that does not let this client drive the desktop."""
    xml = ("<node><interface name='%s'><method name='CreateSession'>"
           "<arg type='o' direction='out'/></method></interface></node>" % MUTTER_DESKTOP)
    info = Gio.DBusNodeInfo.new_for_xml(xml).lookup_interface(MUTTER_DESKTOP)

    def on_call(_c, _s, _p, _i, _method, _parameters, invocation):
        invocation.return_dbus_error("org.freedesktop.DBus.Error.AccessDenied",
                                     "remote desktop sessions are not allowed")

    bus.register_object("/org/gnome/Mutter/RemoteDesktop", info, on_call, None, None)
    Gio.bus_own_name_on_connection(bus, MUTTER_DESKTOP, Gio.BusNameOwnerFlags.NONE, None, None)


def start_bus(folder):
    address_file = os.path.join(folder, "portal-bus")
    with open(address_file, "w", encoding="utf-8") as out:
        daemon = subprocess.Popen(
            ["setpriv", "--pdeathsig", "TERM", "--", "dbus-daemon", "--session", "--nofork",
             "--print-address=1"], stdout=out, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    for _ in range(200):
        with open(address_file, encoding="utf-8") as read:
            line = read.readline().strip()
        if line:
            return daemon, line
        GLib.usleep(25000)
    return daemon, ""


def start_portal(folder, address):
    portals = os.path.join(folder, "portals")
    os.makedirs(portals, exist_ok=True)
    with open(os.path.join(portals, DESKTOP + ".portal"), "w", encoding="utf-8") as out:
        out.write("[portal]\nDBusName=%s\nInterfaces=org.freedesktop.impl.portal.RemoteDesktop;"
                  "org.freedesktop.impl.portal.ScreenCast;\nUseIn=%s\n" % (BACKEND, DESKTOP))
    environment = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address,
                       XDG_DESKTOP_PORTAL_DIR=portals, XDG_CURRENT_DESKTOP=DESKTOP)
    return subprocess.Popen(
        ["setpriv", "--pdeathsig", "TERM", "--", "/usr/libexec/xdg-desktop-portal", "--replace"],
        env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=open(os.path.join(folder, "portal.log"), "w", encoding="utf-8"))


def portal_answers(bus):
    try:
        bus.call_sync("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                      "org.freedesktop.DBus.Properties", "Get",
                      GLib.Variant("(ss)", ("org.freedesktop.portal.RemoteDesktop", "version")),
                      GLib.VariantType("(v)"), Gio.DBusCallFlags.NO_AUTO_START, 1000, None)
        return True
    except GLib.Error:
        return False


def main():
    folder = sys.argv[1]
    standing_in = "--version-2" in sys.argv[2:]
    os.makedirs(folder, exist_ok=True)
    mutter = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    daemon, address = start_bus(folder)
    if not address:
        print(json.dumps({"bus": None}), flush=True)
        return 1
    portal_bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    backend = Backend(folder, mutter, portal_bus)
    if "--mutter-refuses" in sys.argv[2:]:
        refuse_as_mutter(portal_bus)
    stand_in = StandInPortal(backend) if standing_in else None
    if stand_in:
        stand_in.publish()
        Gio.bus_own_name_on_connection(portal_bus, "org.freedesktop.portal.Desktop",
                                       Gio.BusNameOwnerFlags.NONE, None, None)
    else:
        backend.publish()
        Gio.bus_own_name_on_connection(portal_bus, BACKEND, Gio.BusNameOwnerFlags.NONE, None, None)
    portal = None
    loop = GLib.MainLoop()

    def wait_for_portal():
        nonlocal portal
        if stand_in:
            print(json.dumps({"bus": address}), flush=True)
            return GLib.SOURCE_REMOVE
        if portal is None:
            portal = start_portal(folder, address)
        if portal_answers(portal_bus):
            print(json.dumps({"bus": address}), flush=True)
            return GLib.SOURCE_REMOVE
        if portal.poll() is not None:
            print(json.dumps({"bus": None}), flush=True)
            loop.quit()
            return GLib.SOURCE_REMOVE
        return GLib.SOURCE_CONTINUE

    def on_command(channel, _condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        command = line.strip()
        if command == "tokens" and stand_in:
            print(json.dumps({"handed": stand_in.handed, "valid": sorted(stand_in.tokens)}),
                  flush=True)
            return True
        print(json.dumps(backend.answer(command)), flush=True)
        return True

    GLib.timeout_add(100, wait_for_portal)
    channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(channel, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP,
                      on_command)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()
    for child in (portal, daemon):
        if child and child.poll() is None:
            child.terminate()
            child.wait(5)
    return 0


if __name__ == "__main__":
    sys.exit(main())
