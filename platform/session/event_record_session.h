// An event on Linux: what the input rules set on it, kept until it is posted, when the session's
// backend turns it into its own requests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/events.h"
#include "platform/session/handles_session.h"

namespace platform::session {

struct EventRecord : platform::Event {
    enum class Kind { mouse, scroll, key } kind = Kind::mouse;
    platform::EventSource* source = nullptr;
    MouseType mouseType = MouseType::moved;
    MouseButton button = MouseButton::left;
    Point at;
    int32_t verticalLines = 0;
    int32_t horizontalLines = 0;
    uint16_t keyCode = 0;
    bool keyDown = false;
    uint64_t flags = 0;
    bool carriesText = false;
    std::u16string text;

    // The key-up that carries a string again: it sends nothing, and must not move the start of
    // the pause that follows the typing.
    bool repeatsText() const { return kind == Kind::key && carriesText && !keyDown; }
};

}  // namespace platform::session
