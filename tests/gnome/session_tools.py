"""What the GNOME tests ask of the session's IBus daemon, apart from the helper.

  session_tools.py engine            prints the IBus daemon's global engine ("" for none)
  session_tools.py engine NAME       makes NAME the global engine, then prints it

The session comes from the environment (DBUS_SESSION_BUS_ADDRESS, HOME for IBus's address).
"""
import sys

import gi

gi.require_version("IBus", "1.0")
from gi.repository import IBus  # noqa: E402


def engine(name=None):
    IBus.init()
    bus = IBus.Bus.new()
    if not bus.is_connected():
        print("no daemon")
        return 1
    if name:
        bus.set_global_engine(name)
    description = bus.get_global_engine()
    print(description.get_name() if description else "")
    return 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["engine"]:
        sys.exit(engine(sys.argv[2] if len(sys.argv) > 2 else None))
    sys.exit(2)
