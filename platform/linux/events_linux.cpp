// Events on Linux: records of what the input rules set, turned at posting into what the chosen
// display server is asked to do.
#include <string>

#include "platform/events.h"
#include "platform/linux/combinations_linux.h"
#include "platform/linux/servers_linux.h"
#include "platform/posix/sleep_posix.h"
#include "platform/sleep.h"

namespace platform {

// What the input rules set on an event, kept until it is posted.
struct Event {
    enum class Kind { mouse, scroll, key } kind = Kind::mouse;
    EventSource* source = nullptr;
    MouseType mouseType = MouseType::moved;
    MouseButton button = MouseButton::left;
    Point at;
    int64_t clickState = 0;
    int32_t verticalLines = 0;
    int32_t horizontalLines = 0;
    uint16_t keyCode = 0;
    bool keyDown = false;
    uint64_t flags = 0;
    bool carriesText = false;
    std::u16string text;
};

namespace {

Event* newEvent(EventSource* source, Event::Kind kind) {
    if (!source) return nullptr;
    auto* event = new Event;
    event->kind = kind;
    event->source = source;
    return event;
}

// The button comes from the event as the input rules made it; the type says only whether it goes
// down or up.
void postMouse(display::DisplayServer& server, const Event& event) {
    EventSource& source = *event.source;
    switch (event.mouseType) {
        case MouseType::moved:
            return server.movePointer(source, event.at, false);
        case MouseType::leftDragged:
        case MouseType::rightDragged:
        case MouseType::otherDragged:
            return server.movePointer(source, event.at, true);
        case MouseType::leftDown:
        case MouseType::rightDown:
        case MouseType::otherDown:
            return server.postButton(source, event.button, true, event.at, event.clickState);
        case MouseType::leftUp:
        case MouseType::rightUp:
        case MouseType::otherUp:
            return server.postButton(source, event.button, false, event.at, event.clickState);
    }
}

void postKey(display::DisplayServer& server, const Event& event) {
    EventSource& source = *event.source;
    if (event.carriesText) {
        // The characters are typed on key-down. The key-up that carries them again sends
        // nothing, and must not move the start of the pause that follows the typing.
        if (event.keyDown) server.typeUnits(source, event.text);
        return;
    }
    if (event.keyDown) {
        linuxos::pressCombination(server, source, event.keyCode, event.flags);
    } else {
        linuxos::releaseCombination(server, source, event.keyCode);
    }
}

}  // namespace

// Null when no display server opens, or the chosen one gives no source.
EventSource* createEventSource() {
    display::DisplayServer* server = linuxos::server();
    return server ? server->openEventSource() : nullptr;
}

Event* createMouseEvent(EventSource* source, MouseType type, Point at, MouseButton button) {
    Event* event = newEvent(source, Event::Kind::mouse);
    if (event) {
        event->mouseType = type;
        event->button = button;
        event->at = at;
    }
    return event;
}

void setClickState(Event* event, int64_t clickState) {
    if (event) event->clickState = clickState;
}

Event* createScrollEvent(EventSource* source, int32_t wheel1, int32_t wheel2, int32_t) {
    Event* event = newEvent(source, Event::Kind::scroll);
    if (event) {
        event->verticalLines = wheel1;
        event->horizontalLines = wheel2;
    }
    return event;
}

Event* createKeyboardEvent(EventSource* source, uint16_t keyCode, bool keyDown) {
    Event* event = newEvent(source, Event::Kind::key);
    if (event) {
        event->keyCode = keyCode;
        event->keyDown = keyDown;
    }
    return event;
}

void setUnicodeString(Event* event, const char16_t* units, std::size_t count) {
    if (!event) return;
    event->carriesText = true;
    event->text.assign(units, count);
}

void setFlags(Event* event, uint64_t flags) {
    if (event) event->flags = flags;
}

// An event has a source only from a server, which is then the chosen one.
void postEvent(Event* event) {
    if (!event) return;
    display::DisplayServer& server = *linuxos::server();
    switch (event->kind) {
        case Event::Kind::mouse:
            return postMouse(server, *event);
        case Event::Kind::scroll:
            return server.scrollLines(*event->source, event->verticalLines, event->horizontalLines);
        case Event::Kind::key:
            return postKey(server, *event);
    }
}

void releaseEvent(Event* event) { delete event; }

// Without a server nothing was posted, and nothing is waiting.
bool deliverPosted() {
    display::DisplayServer* server = linuxos::server();
    return !server || server->deliverPosted();
}

// A pause counts from the start of posting the event before it.
void sleepMicroseconds(uint32_t microseconds) {
    display::DisplayServer* server = linuxos::server();
    std::optional<posix::MonotonicClock::time_point> started;
    if (server) started = server->takePostStarted();
    posix::pauseAfterPosting(started, microseconds);
}

}  // namespace platform
