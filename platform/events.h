// Synthetic input: events made from one source, given their details, posted at the system's
// lowest level and released. Each backend implements these; the recording fake in tests/ stands
// in for one in unit tests. Nothing here knows about clicks, chunks or combinations: that lives
// in input/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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
    rightDragged = 7,
    // The middle button, and any other past the second.
    otherDown = 25,
    otherUp = 26,
    otherDragged = 27,
};

enum class MouseButton : int { left = 0, right = 1, center = 2 };

// Modifier flags of keyboard events, with the first platform's values.
namespace eventFlag {
constexpr uint64_t command = 0x100000;
constexpr uint64_t control = 0x40000;
constexpr uint64_t alternate = 0x80000;
constexpr uint64_t shift = 0x20000;
constexpr uint64_t secondaryFn = 0x800000;
}  // namespace eventFlag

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

// Returns once the system has taken every event posted so far (a round trip where the
// platform has one, bounded in time); false when any of them was lost: a character no key
// could carry, a connection that broke.
bool deliverPosted();

// Owns an event so that it is released on every path after posting.
struct EventRelease {
    void operator()(Event* event) const { releaseEvent(event); }
};
using EventPtr = std::unique_ptr<Event, EventRelease>;

}  // namespace platform
