// Pauses on Windows. A pause counts from the moment the event before it began to be posted (up
// to 2 ms of the helper's own work is absorbed so), and ends on the performance counter's clock:
// most of it asleep on a high-resolution waitable timer, where the system has one, and the last
// stretch awake, since a sleeping thread wakes up to a millisecond late. How late the timer has
// lately woken is learned and the sleep ended that much sooner: Wine's timers, for one, wake most
// of a millisecond late, which over the twenty steps of a drag added up to several.
//
// Availability: QueryPerformanceCounter and QueryPerformanceFrequency date from Windows 2000;
// CreateWaitableTimerExW needs Windows Vista, and its high-resolution flag Windows 10, version
// 1803 (elsewhere the timer is made without it and timeBeginPeriod is not relied on: the awake
// stretch covers the coarser wake-up); SetWaitableTimer and WaitForSingleObject date from
// Windows 2000.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/sleep.h"
#include "platform/windows/pause_windows.h"

// Documented for Windows 10, version 1803, and not yet named by every SDK.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace platform {

namespace {

int64_t now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

int64_t ticksPerSecond() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    return frequency;
}

int64_t ticksOf(int64_t microseconds) { return microseconds * ticksPerSecond() / 1000000; }

// Only the request loop's thread pauses.
std::optional<int64_t> postStarted;

struct Timer {
    HANDLE handle = nullptr;
    bool fine = false;
};

const Timer& timer() {
    static const Timer made = [] {
        Timer t;
        t.handle = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                          TIMER_ALL_ACCESS);
        t.fine = t.handle != nullptr;
        if (!t.handle) t.handle = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        return t;
    }();
    return made;
}

void sleepFor(int64_t microseconds) {
    const Timer& t = timer();
    if (!t.handle) {
        Sleep(static_cast<DWORD>(microseconds / 1000));
        return;
    }
    LARGE_INTEGER due;
    due.QuadPart = -microseconds * 10;  // relative, in 100 ns
    if (SetWaitableTimer(t.handle, &due, 0, nullptr, nullptr, FALSE)) {
        WaitForSingleObject(t.handle, INFINITE);
    }
}

// The largest lateness of the recent wake-ups, in counter ticks: each pause lets an eighth of it
// go, so that one slow wake-up keeps the thread awake longer for a few pauses only.
int64_t learnedLateness = 0;

void sleepUntil(int64_t deadline) {
    const int64_t margin = ticksOf(timer().fine ? 500 : 2000);
    const int64_t wakeAt = deadline - margin - learnedLateness;
    if (const int64_t left = wakeAt - now(); left > 0) {
        sleepFor(left * 1000000 / ticksPerSecond());
        const int64_t late = std::clamp<int64_t>(now() - wakeAt, 0, ticksOf(2000));
        learnedLateness = std::max(late, learnedLateness - learnedLateness / 8);
    }
    while (now() < deadline) {
        YieldProcessor();
    }
}

}  // namespace

namespace windows {

void notePostStarted() { postStarted = now(); }

}  // namespace windows

void sleepMicroseconds(uint32_t microseconds) {
    const int64_t pause = ticksOf(microseconds);
    const int64_t mostAbsorbed = ticksOf(2000);
    const int64_t current = now();
    int64_t start = current;
    if (postStarted) {
        start = std::max(*postStarted, current - std::min(pause, mostAbsorbed));
        postStarted.reset();
    }
    sleepUntil(start + pause);
}

}  // namespace platform
