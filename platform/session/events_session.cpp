// Events on Linux: records of what the input rules set, posted by the backend of the session.
#include "platform/events.h"
#include "platform/session/session.h"
#include "platform/sleep.h"
#include "platform/wayland/events_wayland.h"
#include "platform/x11/input/events_x11.h"

namespace platform {

EventSource* createEventSource() {
    return session::onWayland() ? wayland::createEventSource() : x11::createEventSource();
}

namespace {

session::EventRecord* newEvent(EventSource* source, session::EventRecord::Kind kind) {
    if (!source) return nullptr;
    auto* event = new session::EventRecord;
    event->kind = kind;
    event->source = source;
    return event;
}

session::EventRecord* own(Event* event) { return static_cast<session::EventRecord*>(event); }

}  // namespace

Event* createMouseEvent(EventSource* source, MouseType type, Point at, MouseButton button) {
    session::EventRecord* event = newEvent(source, session::EventRecord::Kind::mouse);
    if (event) {
        event->mouseType = type;
        event->button = button;
        event->at = at;
    }
    return event;
}

// Neither X nor Wayland has a click state: toolkits count clicks by time and distance, which
// the fixed pauses of the click rules give them.
void setClickState(Event*, int64_t) {}

Event* createScrollEvent(EventSource* source, int32_t wheel1, int32_t wheel2, int32_t) {
    session::EventRecord* event = newEvent(source, session::EventRecord::Kind::scroll);
    if (event) {
        event->verticalLines = wheel1;
        event->horizontalLines = wheel2;
    }
    return event;
}

Event* createKeyboardEvent(EventSource* source, uint16_t keyCode, bool keyDown) {
    session::EventRecord* event = newEvent(source, session::EventRecord::Kind::key);
    if (event) {
        event->keyCode = keyCode;
        event->keyDown = keyDown;
    }
    return event;
}

void setUnicodeString(Event* event, const char16_t* units, std::size_t count) {
    if (!event) return;
    own(event)->carriesText = true;
    own(event)->text.assign(units, count);
}

void setFlags(Event* event, uint64_t flags) {
    if (event) own(event)->flags = flags;
}

void postEvent(Event* event) {
    if (!event) return;
    session::onWayland() ? wayland::postEvent(*own(event)) : x11::postEvent(*own(event));
}

void releaseEvent(Event* event) { delete own(event); }

bool deliverPosted() { return session::onWayland() ? true : x11::deliverPosted(); }

void sleepMicroseconds(uint32_t microseconds) {
    session::onWayland() ? wayland::sleepMicroseconds(microseconds)
                         : x11::sleepMicroseconds(microseconds);
}

}  // namespace platform
