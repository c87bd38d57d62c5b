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

// The server handles one connection's requests in order: what is held is on record before the
// press reaches the device, and stays there until the release has, so that a helper starting
// meanwhile never takes a live run's press for a dead run's.
void record(EventSource& source) {
    recordHeld(source.display, source.spares.record, source.heldKeys, source.heldButtons);
}

}  // namespace

void pressKey(EventSource& source, KeyCode keycode) {
    source.heldKeys.push_back(keycode);
    record(source);
    XTestFakeKeyEvent(source.display, keycode, True, CurrentTime);
}

void releaseKey(EventSource& source, KeyCode keycode) {
    XTestFakeKeyEvent(source.display, keycode, False, CurrentTime);
    forget(source.heldKeys, keycode);
    record(source);
}

void pressButton(EventSource& source, unsigned button) {
    source.heldButtons.push_back(button);
    record(source);
    XTestFakeButtonEvent(source.display, button, True, CurrentTime);
}

void releaseButton(EventSource& source, unsigned button) {
    XTestFakeButtonEvent(source.display, button, False, CurrentTime);
    forget(source.heldButtons, button);
    record(source);
}

// Every client's XTest presses act on the one keyboard, whose Shift they all share: another
// helper's level key pressed or released between this stroke's presses changes the level its
// key is read at (with two helpers typing spares at once, one helper's character arrived as the
// one on the other level of its key). A stroke with level keys is made in one grab of the
// server, so that no other client's input falls inside it; one without needs none, as a helper
// typing holds its level keys only inside such a grab. Nothing in the grab waits for an answer,
// and what was queued before goes out first, so that the whole grab leaves in one write: a
// helper stopped by a signal never holds it.
void strokeKey(EventSource& source, const std::vector<KeyCode>& levelKeys, KeyCode keycode) {
    const bool grabbed = !levelKeys.empty();
    if (grabbed) {
        XFlush(source.display);
        XGrabServer(source.display);
    }
    const std::size_t before = source.heldKeys.size();
    source.heldKeys.insert(source.heldKeys.end(), levelKeys.begin(), levelKeys.end());
    source.heldKeys.push_back(keycode);
    record(source);
    for (KeyCode key : levelKeys) XTestFakeKeyEvent(source.display, key, True, CurrentTime);
    XTestFakeKeyEvent(source.display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(source.display, keycode, False, CurrentTime);
    for (auto key = levelKeys.rbegin(); key != levelKeys.rend(); ++key) {
        XTestFakeKeyEvent(source.display, *key, False, CurrentTime);
    }
    source.heldKeys.resize(before);
    record(source);
    if (grabbed) {
        XUngrabServer(source.display);
        XFlush(source.display);
    }
}

void releaseHeld(EventSource& source) {
    while (!source.heldKeys.empty()) releaseKey(source, source.heldKeys.back());
    while (!source.heldButtons.empty()) releaseButton(source, source.heldButtons.back());
    XSync(source.display, False);
}

}  // namespace platform::x11
