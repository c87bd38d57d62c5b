// The event operations, handed to the backend of the session.
#include "platform/events.h"
#include "platform/session/session.h"
#include "platform/sleep.h"
#include "platform/wayland/events_wayland.h"
#include "platform/x11/input/events_x11.h"

namespace platform {

EventSource* createEventSource() {
    return session::onWayland() ? wayland::createEventSource() : x11::createEventSource();
}

Event* createMouseEvent(EventSource* source, MouseType type, Point at, MouseButton button) {
    return session::onWayland() ? wayland::createMouseEvent(source, type, at, button)
                                : x11::createMouseEvent(source, type, at, button);
}

// Neither X nor Wayland has a click state: toolkits count clicks by time and distance, which
// the fixed pauses of the click rules give them.
void setClickState(Event*, int64_t) {}

Event* createScrollEvent(EventSource* source, int32_t wheel1, int32_t wheel2, int32_t) {
    return session::onWayland() ? wayland::createScrollEvent(source, wheel1, wheel2)
                                : x11::createScrollEvent(source, wheel1, wheel2);
}

Event* createKeyboardEvent(EventSource* source, uint16_t keyCode, bool keyDown) {
    return session::onWayland() ? wayland::createKeyboardEvent(source, keyCode, keyDown)
                                : x11::createKeyboardEvent(source, keyCode, keyDown);
}

void setUnicodeString(Event* event, const char16_t* units, std::size_t count) {
    session::onWayland() ? wayland::setUnicodeString(event, units, count)
                         : x11::setUnicodeString(event, units, count);
}

void setFlags(Event* event, uint64_t flags) {
    session::onWayland() ? wayland::setFlags(event, flags) : x11::setFlags(event, flags);
}

void postEvent(Event* event) {
    session::onWayland() ? wayland::postEvent(event) : x11::postEvent(event);
}

void releaseEvent(Event* event) {
    session::onWayland() ? wayland::releaseEvent(event) : x11::releaseEvent(event);
}

void sleepMicroseconds(uint32_t microseconds) {
    session::onWayland() ? wayland::sleepMicroseconds(microseconds)
                         : x11::sleepMicroseconds(microseconds);
}

}  // namespace platform
