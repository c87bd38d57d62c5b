#include "input/typing.h"

#include <algorithm>
#include <string>

#include "input/hang_up.h"
#include "input/post.h"
#include "platform/events.h"
#include "platform/sleep.h"
#include "platform/text.h"

namespace input {

namespace {

constexpr std::size_t chunkUnits = 16;
constexpr uint32_t afterChunk = 8000;
// The key code does not matter to receivers of a Unicode string; this is the "a" key.
constexpr uint16_t carrierKey = 0;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

platform::EventPtr sendChunk(const char16_t* units, std::size_t count, bool keyDown) {
    platform::EventPtr event{platform::createKeyboardEvent(source, carrierKey, keyDown)};
    if (event) {
        platform::setUnicodeString(event.get(), units, count);
        post(event.get());
    }
    return event;
}

}  // namespace

bool typeText(const std::string& text) {
    const std::u16string utf16 = platform::utf16FromUtf8(text);
    const char16_t* units = utf16.data();
    const std::size_t n = utf16.size();
    if (n == 0) return true;
    for (std::size_t i = 0; i < n;) {
        // Both events of each chunk are posted: nothing is held between chunks.
        if (i > 0 && parentHungUp()) return false;
        std::size_t count = std::min(chunkUnits, n - i);
        // Each event's string is text on its own: receivers that convert every event apart would
        // turn half a surrogate pair into U+FFFD, so a pair that would straddle two chunks starts
        // the next one.
        if (count > 1 && i + count < n && isHighSurrogate(units[i + count - 1])) --count;
        const platform::EventPtr down = sendChunk(units + i, count, true);
        const platform::EventPtr up = sendChunk(units + i, count, false);
        platform::sleepMicroseconds(afterChunk);
        i += count;
    }
    return platform::deliverPosted();
}

}  // namespace input
