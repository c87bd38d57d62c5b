"""Written by scripts/key-names from schema/input-helper.schema.json; do not edit."""
from typing import Dict, Literal, Tuple

#: A key name a combination may end with.
KeyName = Literal["a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "=", "-", "]", "[", "'", ";", "\\", ",", "/", ".", "`", "return", "tab", "space", "backspace", "delete", "escape", "forwarddelete", "home", "end", "pageup", "pagedown", "left", "right", "down", "up", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"]
KEY_NAMES: Tuple[KeyName, ...] = ("a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "=", "-", "]", "[", "'", ";", "\\", ",", "/", ".", "`", "return", "tab", "space", "backspace", "delete", "escape", "forwarddelete", "home", "end", "pageup", "pagedown", "left", "right", "down", "up", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",)

#: A modifier name a combination may hold before its key name.
ModifierName = Literal["cmd", "ctrl", "alt", "shift", "fn"]
MODIFIER_NAMES: Tuple[ModifierName, ...] = ("cmd", "ctrl", "alt", "shift", "fn",)

#: Other spellings of key and modifier names, read as the helper's own when suggesting.
KEY_ALIASES: Dict[str, str] = {"enter": "return", "esc": "escape", "spacebar": "space", "del": "forwarddelete", "bksp": "backspace", "pgup": "pageup", "pgdn": "pagedown", "pgdown": "pagedown", "arrowleft": "left", "arrowright": "right", "arrowup": "up", "arrowdown": "down", "minus": "-", "equal": "=", "equals": "=", "comma": ",", "period": ".", "slash": "/", "backslash": "\\", "semicolon": ";", "quote": "'", "backquote": "`", "control": "ctrl", "command": "cmd", "meta": "cmd", "super": "cmd", "win": "cmd", "option": "alt", "opt": "alt"}
