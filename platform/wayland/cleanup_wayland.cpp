// Nothing stays pressed when the helper ends: at exit, and on SIGTERM, SIGINT and SIGHUP, every
// key, modifier and button it holds is released, and the seat's input method given back, before
// it goes.
#include <cstdlib>
#include <string>

#include "platform/posix/termination_posix.h"
#include "platform/trace.h"
#include "platform/wayland/source_wayland.h"

namespace platform::wayland {

namespace {

Source* endingSource = nullptr;

// The caller holds the connection lock.
void release(Source& source) {
    if (source.connection->lost) return;
    releaseEverything(source);
    // The seat is free for another input method at once, not only when the connection closes.
    giveBackInputMethod(source);
    roundtrip(*source.connection);
}

void releaseAtExit() {
    const std::lock_guard<std::timed_mutex> lock{connectionLock()};
    release(*endingSource);
}

}  // namespace

void releaseEverything(Source& source) {
    releaseAll(*source.keyboard);
    releaseAll(*source.pointer);
    flush(*source.connection);
}

void cleanUpAtEnd(Source& source) {
    endingSource = &source;
    std::atexit(releaseAtExit);
    // The request thread holds the lock through one posted event, in which each wait on the
    // compositor is bounded: the lock comes within about two of those bounds, or the process
    // ends without clean-up rather than late.
    posix::onTerminationSignal([](int number) {
        if (tracing()) trace("wayland signal " + std::to_string(number) + ": releasing");
        if (connectionLock().try_lock_for(2 * answerLimit)) {
            release(*endingSource);
        } else if (tracing()) {
            trace("wayland signal " + std::to_string(number) + ": the compositor did not answer");
        }
    });
}

}  // namespace platform::wayland
