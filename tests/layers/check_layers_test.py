#!/usr/bin/env python3
"""The layer check on small trees of one include each: what it must report and what it must let
pass, whichever way the include is written."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-layers"

# (the including file, its include line, whether the check must report it)
CASES = [
    ("input/pointer.cpp", '#include "protocol/reply.h"', True),
    ("input/pointer.cpp", "#include <protocol/reply.h>", True),
    ("input/pointer.cpp", '#include "../protocol/reply.h"', True),
    ("input/pointer.cpp", '#  include "program/start_up.h"', True),
    ("input/pointer.cpp", '#include "platform/x11/input/display_x11.h"', True),
    ("platform/events.h", '#include "platform/x11/windows/windows_x11.h"', True),
    ("platform/macos/events_mac.mm", '#import "input/keys.h"', True),
    ("platform/macos/events_mac.mm", "#import <apps/lookup.h>", True),
    ("text/utf8.cpp", '#include "platform/text.h"', True),
    ("protocol/commands.cpp", '#include "input/pointer.h"', False),
    ("protocol/commands.cpp", "#include <input/pointer.h>", False),
    ("platform/x11/input/events_x11.cpp", '#include "display_x11.h"', False),
    ("platform/x11/input/events_x11.cpp", '#include "platform/freedesktop/launch.h"', False),
    ("platform/macos/events_mac.mm", "#import <AppKit/AppKit.h>", False),
    ("text/utf8.cpp", "#include <unicode/utf8.h>", False),
    ("input/pointer_test.cpp", '#include "protocol/reply.h"', False),
    ("input/pointer.cpp", '// #include "protocol/reply.h"', False),
    # The backends among themselves: each uses only those ranked below it.
    ("platform/x11/input/events_x11.h", '#include "platform/linux/servers_linux.h"', True),
    ("platform/wayland/source_wayland.h", "#include <platform/linux/servers_linux.h>", True),
    ("platform/display/display_server.h", '#include "platform/linux/servers_linux.h"', True),
    ("platform/display/display_server.h", '#include "platform/x11/display_server_x11.h"', True),
    ("platform/x11/input/events_x11.cpp", '#include "platform/wayland/source_wayland.h"', True),
    ("platform/wayland/events_wayland.cpp", '#include "../x11/input/display_x11.h"', True),
    ("platform/gnome/events_gnome.cpp", '#include "platform/linux/servers_linux.h"', True),
    ("platform/freedesktop/launch.cpp", '#include "platform/display/display_server.h"', True),
    ("platform/posix/files_posix.cpp", '#include "platform/freedesktop/launch.h"', True),
    ("platform/posix/files_posix.cpp", '#include "platform/xkb/us_keysyms_xkb.h"', True),
    ("input/pointer.cpp", '#include "platform/linux/servers_linux.h"', True),
    # The Linux layer sees one export of each display server.
    ("platform/linux/servers_linux.cpp", '#include "platform/wayland/source_wayland.h"', True),
    ("platform/linux/events_linux.cpp", '#include "../x11/input/display_x11.h"', True),
    ("platform/linux/servers_linux.cpp", '#include "platform/gnome/session_gnome.h"', True),
    ("platform/linux/servers_linux.cpp", '#include "platform/x11/display_server_x11.h"', False),
    ("platform/linux/servers_linux.cpp", '#include "platform/gnome/display_server_gnome.h"', False),
    ("platform/linux/events_linux.cpp", '#include "platform/freedesktop/launch.h"', False),
    ("platform/linux/events_linux.cpp", '#include "platform/posix/sleep_posix.h"', False),
    ("platform/linux/servers_linux.cpp", '#include "platform/display/display_server.h"', False),
    ("platform/linux/events_linux.cpp", '#include "servers_linux.h"', False),
    ("platform/x11/input/events_x11.h", '#include "platform/display/display_server.h"', False),
    ("platform/gnome/events_gnome.cpp", '#include "platform/display/display_server.h"', False),
    ("platform/display/display_server.h", '#include "platform/freedesktop/app_windows.h"', False),
    ("platform/display/display_server.h", '#include "platform/posix/sleep_posix.h"', False),
    ("platform/freedesktop/launch.cpp", '#include "platform/posix/sleep_posix.h"', False),
    ("platform/x11/input/events_x11_test.cpp", '#include "platform/linux/servers_linux.h"', False),
    # KDE's server stands on the Wayland connection, and the Linux layer sees only its export.
    ("platform/kde/events_kde.cpp", '#include "platform/wayland/source_wayland.h"', False),
    ("platform/wayland/connection_wayland.cpp", '#include "platform/kde/events_kde.h"', True),
    ("platform/kde/events_kde.cpp", '#include "platform/linux/servers_linux.h"', True),
    ("platform/linux/servers_linux.cpp", '#include "platform/kde/display_server_kde.h"', False),
    ("platform/linux/servers_linux.cpp", '#include "platform/kde/events_kde.h"', True),
    # Windows' platform stands beside macOS's: its own files and the interface headers only.
    ("platform/windows/events_windows.cpp", '#include "held_windows.h"', False),
    ("platform/windows/events_windows.cpp", '#include "platform/windows/held_windows.h"', False),
    ("platform/windows/events_windows.cpp", '#include "platform/text.h"', False),
    ("platform/windows/events_windows.cpp", "#include <windows.h>", False),
    ("platform/windows/events_windows.cpp", '#include "input/keys.h"', True),
    ("platform/windows/events_windows.cpp", '#include "platform/linux/servers_linux.h"', True),
    ("platform/windows/events_windows.cpp", '#include "platform/x11/input/display_x11.h"', True),
    ("platform/windows/events_windows.cpp", '#include "platform/macos/held_mac.h"', True),
    ("platform/macos/events_mac.mm", '#include "platform/windows/held_windows.h"', True),
    ("platform/x11/input/events_x11.cpp", '#include "platform/windows/held_windows.h"', True),
]

# Every file an include above may name, so that quoted includes beside a file resolve.
HEADERS = ["protocol/reply.h", "program/start_up.h", "platform/x11/input/display_x11.h",
           "platform/x11/windows/windows_x11.h", "input/keys.h", "input/pointer.h",
           "apps/lookup.h", "platform/text.h", "platform/freedesktop/launch.h",
           "platform/linux/servers_linux.h", "platform/x11/display_server_x11.h",
           "platform/wayland/source_wayland.h", "platform/display/display_server.h",
           "platform/freedesktop/app_windows.h", "platform/posix/sleep_posix.h",
           "platform/xkb/us_keysyms_xkb.h", "platform/gnome/session_gnome.h",
           "platform/gnome/display_server_gnome.h", "platform/windows/held_windows.h",
           "platform/macos/held_mac.h", "platform/kde/events_kde.h",
           "platform/kde/display_server_kde.h"]


class CheckLayers(unittest.TestCase):
    def test_reports_exactly_the_includes_that_reach_up(self):
        for source, line, reported in CASES:
            with self.subTest(source=source, line=line), tempfile.TemporaryDirectory() as top:
                root = pathlib.Path(top)
                for name in HEADERS + [source]:
                    (root / name).parent.mkdir(parents=True, exist_ok=True)
                    (root / name).touch()
                (root / source).write_text(line + "\n")
                run = subprocess.run([sys.executable, str(CHECK), top], capture_output=True,
                                     text=True)
                self.assertEqual(run.returncode, 1 if reported else 0, run.stdout)
                if reported:
                    self.assertIn(f"{source}:1:", run.stdout)
                    self.assertIn(line.strip(), run.stdout)


if __name__ == "__main__":
    unittest.main()
