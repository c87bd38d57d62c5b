// Owns a platform event so that it is released on every path after posting.
#pragma once

#include <memory>

#include "input/events.h"

struct EventRelease {
    void operator()(platform::Event* event) const { platform::releaseEvent(event); }
};
using EventPtr = std::unique_ptr<platform::Event, EventRelease>;
