#include "platform/x11/input/held_x11.h"

#include <X11/extensions/XTest.h>

#include <algorithm>

#include "platform/x11/input/display_x11.h"

namespace platform::x11 {

namespace {

template <typename T>
void forget(std::vector<T>& held, T value) {
    const auto found = std::find(held.rbegin(), held.rend(), value);
    if (found != held.rend()) held.erase(std::next(found).base());
}

}  // namespace

void pressKey(EventSource& source, KeyCode keycode) {
    XTestFakeKeyEvent(source.display, keycode, True, CurrentTime);
    source.heldKeys.push_back(keycode);
}

void releaseKey(EventSource& source, KeyCode keycode) {
    XTestFakeKeyEvent(source.display, keycode, False, CurrentTime);
    forget(source.heldKeys, keycode);
}

void pressButton(EventSource& source, unsigned button) {
    XTestFakeButtonEvent(source.display, button, True, CurrentTime);
    source.heldButtons.push_back(button);
}

void releaseButton(EventSource& source, unsigned button) {
    XTestFakeButtonEvent(source.display, button, False, CurrentTime);
    forget(source.heldButtons, button);
}

void releaseHeld(EventSource& source) {
    while (!source.heldKeys.empty()) releaseKey(source, source.heldKeys.back());
    while (!source.heldButtons.empty()) releaseButton(source, source.heldButtons.back());
    XSync(source.display, False);
}

}  // namespace platform::x11
