// Event operations on X11. Until the XTest work lands there is no event source, so every event
// creation yields null and the program's null paths apply.
#include "input/events.h"

namespace platform {

EventSource* createEventSource() { return nullptr; }

Event* createMouseEvent(EventSource*, MouseType, Point, MouseButton) { return nullptr; }
void setClickState(Event*, int64_t) {}
Event* createScrollEvent(EventSource*, int32_t, int32_t, int32_t) { return nullptr; }
Event* createKeyboardEvent(EventSource*, uint16_t, bool) { return nullptr; }
void setUnicodeString(Event*, const char16_t*, std::size_t) {}
void setFlags(Event*, uint64_t) {}
void postEvent(Event*) {}
void releaseEvent(Event*) {}

}  // namespace platform
