// The event operations the input rules post through. Each backend implements them; the recording
// fake in tests/ stands in for one in unit tests. Nothing here knows about clicks, chunks or
// combinations: that lives in the callers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct EventSource;  // owned by the backend; lives for the whole process
struct Event;        // created by one of the create* calls, released by releaseEvent

enum class MouseType : int {
    leftDown = 1,
    leftUp = 2,
    rightDown = 3,
    rightUp = 4,
    moved = 5,
    leftDragged = 6,
};

enum class MouseButton : int { left = 0, right = 1 };

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// The source every event is made from, or null when the system gives none. The create* calls
// take it as it is: some systems still make events without a source, others make none.
EventSource* createEventSource();

Event* createMouseEvent(EventSource* source, MouseType type, Point at, MouseButton button);
void setClickState(Event* event, int64_t clickState);

// A scroll event counted in lines, over two wheels (wheel 1 vertical, wheel 2 horizontal).
Event* createScrollEvent(EventSource* source, int32_t wheel1, int32_t wheel2, int32_t wheel3);

Event* createKeyboardEvent(EventSource* source, uint16_t keyCode, bool keyDown);
void setUnicodeString(Event* event, const char16_t* units, std::size_t count);
void setFlags(Event* event, uint64_t flags);

// Posts at the system's lowest (hardware) level. Does not release the event.
void postEvent(Event* event);
void releaseEvent(Event* event);

void sleepMicroseconds(uint32_t microseconds);

}  // namespace platform
