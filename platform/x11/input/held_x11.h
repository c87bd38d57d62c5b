// XTest presses outlive the process that made them, so every press goes through here and is
// remembered until its release.
#pragma once

#include <X11/Xlib.h>

#include "platform/x11/input/display_x11.h"

namespace platform::x11 {

void pressKey(EventSource& source, KeyCode keycode);
void releaseKey(EventSource& source, KeyCode keycode);
void pressButton(EventSource& source, unsigned button);
void releaseButton(EventSource& source, unsigned button);
// Presses and releases the key, with the level keys pressed before it and released after it in
// reverse; the record holds them all for the whole stroke, written once before and once after.
void strokeKey(EventSource& source, const std::vector<KeyCode>& levelKeys, KeyCode keycode);

// Releases every key and button still held, the latest pressed first.
void releaseHeld(EventSource& source);

}  // namespace platform::x11
