// Written by scripts/key-names from schema/input-helper.schema.json; do not edit.

/** The key names a combination may end with. */
export const KEY_NAMES = ["a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "=", "-", "]", "[", "'", ";", "\\", ",", "/", ".", "`", "return", "tab", "space", "backspace", "delete", "escape", "forwarddelete", "home", "end", "pageup", "pagedown", "left", "right", "down", "up", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"] as const;
export type KeyName = (typeof KEY_NAMES)[number];

/** The modifier names a combination may hold before its key name. */
export const MODIFIER_NAMES = ["cmd", "ctrl", "alt", "shift", "fn"] as const;
export type ModifierName = (typeof MODIFIER_NAMES)[number];

/** Other spellings of key and modifier names, read as the helper's own when suggesting. */
export const KEY_ALIASES: Readonly<Record<string, KeyName | ModifierName>> = {"enter": "return", "esc": "escape", "spacebar": "space", "del": "forwarddelete", "bksp": "backspace", "pgup": "pageup", "pgdn": "pagedown", "pgdown": "pagedown", "arrowleft": "left", "arrowright": "right", "arrowup": "up", "arrowdown": "down", "minus": "-", "equal": "=", "equals": "=", "comma": ",", "period": ".", "slash": "/", "backslash": "\\", "semicolon": ";", "quote": "'", "backquote": "`", "control": "ctrl", "command": "cmd", "meta": "cmd", "super": "cmd", "win": "cmd", "option": "alt", "opt": "alt"};
