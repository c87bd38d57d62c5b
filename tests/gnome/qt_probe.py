"""A Qt 5 window on Wayland with a plain text editor holding the keyboard focus.

  qt_probe.py APP_ID

Prints "ready" once shown, then answers commands on standard input, one JSON line each:
  text     the editor's contents, which are then cleared
  active   whether the window is the active one
End of input ends it. Qt 5 speaks no Wayland text input that mutter offers: it takes composed text
from the session's IBus itself, through the input context QT_IM_MODULE=ibus names, which a GNOME
desktop sets for Qt (and the probe sets when the environment names none).
"""
import json
import os
import sys
import time

from PyQt5.QtCore import QSocketNotifier, QTimer
from PyQt5.QtWidgets import QApplication, QPlainTextEdit

APP_ID = sys.argv[1]
os.environ.setdefault("QT_IM_MODULE", "ibus")
sys.stdout.reconfigure(encoding="utf-8")
application = QApplication([APP_ID, "-platform", "wayland"])
application.setDesktopFileName(APP_ID)
editor = QPlainTextEdit()
editor.setWindowTitle(APP_ID)
editor.resize(300, 300)


def answer(value):
    sys.stdout.write(json.dumps(value, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def settle():
    deadline = time.monotonic() + 0.05
    while time.monotonic() < deadline:
        application.processEvents()
        time.sleep(0.002)


def on_command():
    line = sys.stdin.readline()
    if not line:
        application.quit()
        return
    settle()
    words = line.split()
    if words == ["text"]:
        # The raw text: the plain one turns no-break spaces into spaces. Its paragraphs part at
        # U+2029, which were line feeds typed.
        answer(editor.document().toRawText().replace("\u2029", "\n"))
        editor.setPlainText("")
    elif words == ["active"]:
        answer(editor.isActiveWindow())
    else:
        answer(None)


def on_shown():
    editor.setFocus()
    settle()
    answer("ready")


notifier = QSocketNotifier(sys.stdin.fileno(), QSocketNotifier.Read)
notifier.activated.connect(on_command)
editor.show()
QTimer.singleShot(0, on_shown)
os._exit(application.exec_())
