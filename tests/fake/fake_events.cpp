/*
 * Defines the global fake and the event calls that write to it. Each create call logs its
 * arguments before deciding whether to give null, so failed attempts show in the log too. Events
 * carry no data: what was set on them exists only as log lines, and fake.liveEvents counts those
 * not yet released.
 */
#include <cstdio>

#include "fake.h"
#include "input/keys.h"
#include "input/post.h"
#include "platform/events.h"
#include "platform/replies.h"
#include "platform/sleep.h"

FakePlatform fake;

std::string exact(double value) {
    char text[32];
    // Seventeen significant digits bring any double back exactly: 200 logs as 200, but 0.1 as
    // 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

void resetFake() {
    // Defaults come back first, so the source below is created with nullSource false; a test makes
    // its settings after this call.
    fake = FakePlatform{};
    input::source = platform::createEventSource();
    input::buildKeyCodes();
    // Cleared last, so that the set-up calls above don't appear in a test's log.
    fake.log.clear();
}

namespace platform {

struct EventSource {};
struct Event {};

namespace {

EventSource theSource;

Event* newEvent() {
    if (fake.failCreation) return nullptr;
    ++fake.liveEvents;
    return new Event;
}

}  // namespace

EventSource* createEventSource() {
    fake.log.push_back("createEventSource");
    // The source is one static object, neither counted nor released.
    return fake.nullSource ? nullptr : &theSource;
}

Event* createMouseEvent(EventSource* s, MouseType type, Point at, MouseButton button) {
    fake.log.push_back("mouse " + std::to_string(static_cast<int>(type)) + " at " + exact(at.x) +
                       "," + exact(at.y) + " button " + std::to_string(static_cast<int>(button)));
    return s ? newEvent() : nullptr;
}

void setClickState(Event*, int64_t clickState) {
    fake.log.push_back("clickState " + std::to_string(clickState));
}

Event* createScrollEvent(EventSource* s, int32_t wheel1, int32_t wheel2, int32_t wheel3) {
    fake.log.push_back("scroll lines " + std::to_string(wheel1) + " " + std::to_string(wheel2) +
                       " " + std::to_string(wheel3));
    return s ? newEvent() : nullptr;
}

Event* createKeyboardEvent(EventSource* s, uint16_t keyCode, bool keyDown) {
    fake.log.push_back("key " + std::to_string(keyCode) + (keyDown ? " down" : " up"));
    return s ? newEvent() : nullptr;
}

void setUnicodeString(Event*, const char16_t* units, std::size_t count) {
    std::string line = "unicode";
    char unit[8];
    // Logs UTF-16 units, not characters: A gives 0041, and U+1F600 gives the pair d83d de00.
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(unit, sizeof unit, " %04x", static_cast<unsigned>(units[i]));
        line += unit;
    }
    fake.log.push_back(line);
}

void setFlags(Event*, uint64_t flags) {
    char line[32];
    std::snprintf(line, sizeof line, "flags 0x%llx", static_cast<unsigned long long>(flags));
    fake.log.push_back(line);
}

void postEvent(Event*) { fake.log.push_back("post"); }

void releaseEvent(Event* event) {
    // Releasing null leaves no log line and no change in the count.
    if (!event) return;
    fake.log.push_back("release");
    --fake.liveEvents;
    delete event;
}

bool deliverPosted() {
    fake.log.push_back("deliverPosted");
    return fake.delivers;
}

bool replyReaderGone() {
    ++fake.readerChecks;
    // With readerGoneAtCheck at 3, checks 1 and 2 answer false, and the third and later ones true.
    return fake.readerGoneAtCheck > 0 && fake.readerChecks >= fake.readerGoneAtCheck;
}

void sleepMicroseconds(uint32_t microseconds) {
    fake.log.push_back("sleep " + std::to_string(microseconds));
}

}  // namespace platform
