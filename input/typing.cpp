#include "input/typing.h"

#include <unicode/unistr.h>

#include <algorithm>

#include "input/event_ptr.h"
#include "input/post.h"

namespace {

constexpr std::size_t chunkUnits = 16;
constexpr uint32_t afterChunk = 8000;
// The key code does not matter to receivers of a Unicode string; this is the "a" key.
constexpr uint16_t carrierKey = 0;

EventPtr sendChunk(const char16_t* units, std::size_t count, bool keyDown) {
    EventPtr event{platform::createKeyboardEvent(source, carrierKey, keyDown)};
    if (event) {
        platform::setUnicodeString(event.get(), units, count);
        post(event.get());
    }
    return event;
}

}  // namespace

void typeText(const std::string& text) {
    const icu::UnicodeString utf16 = icu::UnicodeString::fromUTF8(text);
    const auto* units = reinterpret_cast<const char16_t*>(utf16.getBuffer());
    const auto n = static_cast<std::size_t>(utf16.length());
    for (std::size_t i = 0; i < n; i += chunkUnits) {
        const std::size_t count = std::min(chunkUnits, n - i);
        const EventPtr down = sendChunk(units + i, count, true);
        const EventPtr up = sendChunk(units + i, count, false);
        platform::sleepMicroseconds(afterChunk);
    }
}
