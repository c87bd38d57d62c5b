"""A Qt 5 window that tells what the toolkit made of the text typed into it.

The window holds a QPlainTextEdit with the keyboard focus. Commands on standard input, one a line,
each answered by one JSON line:
  text  the editor's contents, which are then cleared
It prints "ready" once the window is shown and has the focus.
"""
import json
import os
import sys

os.environ["QT_QPA_PLATFORM"] = "xcb"
os.environ.setdefault("QT_ACCESSIBILITY", "0")

from PyQt5.QtCore import QSocketNotifier, QTimer  # noqa: E402
from PyQt5.QtWidgets import QApplication, QPlainTextEdit  # noqa: E402

sys.stdout.reconfigure(encoding="utf-8")
app = QApplication(sys.argv[:1])
editor = QPlainTextEdit()
editor.setWindowTitle("qt probe")
editor.resize(600, 400)
editor.move(0, 0)


def answer(value):
    sys.stdout.write(json.dumps(value, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def settle():
    # A round trip to the server, then everything it sent before is handled.
    app.processEvents()
    app.sync()
    app.processEvents()


def on_command():
    line = sys.stdin.readline()
    if not line:
        app.quit()
        return
    settle()
    if line.strip() == "text":
        # toPlainText would turn a no-break space into a space; the raw text keeps what arrived,
        # with paragraph separators between lines.
        answer(editor.document().toRawText().replace("\u2029", "\n"))
        editor.clear()
    else:
        answer(None)


announced = False


def check_focus():
    global announced
    if announced:
        return
    if editor.isActiveWindow() and editor.hasFocus():
        announced = True
        answer("ready")
        return
    editor.activateWindow()
    editor.setFocus()
    QTimer.singleShot(50, check_focus)


notifier = QSocketNotifier(sys.stdin.fileno(), QSocketNotifier.Read)
notifier.activated.connect(on_command)
editor.show()
QTimer.singleShot(0, check_focus)
app.exec_()
