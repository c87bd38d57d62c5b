/*
 * Builds mouse events from one shared source and posts them, with the event pointer releasing each
 * on return.
 */
#include "input/post.h"

#include "platform/events.h"

namespace input {

platform::EventSource* source = nullptr;

void post(platform::Event* event) {
    if (event) platform::postEvent(event);
}

void mouse(platform::MouseType type, platform::Point at, platform::MouseButton button,
           int64_t clicks, uint64_t flags) {
    platform::EventPtr event{platform::createMouseEvent(source, type, at, button)};
    if (!event) return;
    platform::setClickState(event.get(), clicks);
    // With no modifiers the call is left out, so the event keeps the flags it was created with.
    if (flags) platform::setFlags(event.get(), flags);
    post(event.get());
}

}  // namespace input
