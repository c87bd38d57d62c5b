#include "input/typing.h"

#include <algorithm>
#include <string>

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
    for (std::size_t i = 0; i < n; i += chunkUnits) {
        const std::size_t count = std::min(chunkUnits, n - i);
        const platform::EventPtr down = sendChunk(units + i, count, true);
        const platform::EventPtr up = sendChunk(units + i, count, false);
        platform::sleepMicroseconds(afterChunk);
    }
    return platform::deliverPosted();
}

}  // namespace input
