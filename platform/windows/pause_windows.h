// The pauses between events count from the start of posting the event before them.
#pragma once

namespace platform::windows {

// Called as an event's posting begins.
void notePostStarted();

}  // namespace platform::windows
