#include "platform/x11/input/spare_idle_x11.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/x11/input/display_x11.h"

namespace platform::x11 {

namespace {

// Never destroyed: the thread may still be waiting on them while the process exits, and
// destroying a condition variable that a thread waits on blocks.
struct Idle {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<SpareClock::time_point> at;
};

Idle& idle() {
    static Idle* const state = new Idle;
    return *state;
}

}  // namespace

void startIdleRestore(EventSource& source) {
    std::thread([&source] {
        Idle& state = idle();
        std::unique_lock<std::mutex> lock{state.mutex};
        for (;;) {
            state.changed.wait(lock, [&] { return state.at.has_value(); });
            const SpareClock::time_point at = *state.at;
            // A later press moves the time on; waking for it starts the wait again.
            if (state.changed.wait_until(lock, at, [&] { return state.at != at; })) continue;
            state.at.reset();
            lock.unlock();
            {
                // Waits for a request that is posting an event to finish; presses it makes
                // move the time on, and this turn gives nothing back.
                const std::lock_guard<std::timed_mutex> display{displayLock()};
                const std::optional<SpareClock::time_point> idle = sparesIdleAt(source.spares);
                if (!source.lost && idle && *idle <= SpareClock::now()) {
                    restoreSpares(source.display, source.keymap, source.spares, source.heldKeys);
                }
            }
            lock.lock();
        }
    }).detach();
}

void restoreWhenIdle(EventSource& source) {
    const std::optional<SpareClock::time_point> at = sparesIdleAt(source.spares);
    if (!at) return;
    Idle& state = idle();
    {
        const std::lock_guard<std::mutex> lock{state.mutex};
        state.at = *at;
    }
    state.changed.notify_one();
}

}  // namespace platform::x11
