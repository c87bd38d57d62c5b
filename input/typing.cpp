#include "input/typing.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <string>

#include "input/event_ptr.h"
#include "input/post.h"
#include "protocol/utf8_slices.h"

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
    std::u16string utf16;
    for (const std::string_view slice : utf8Slices(text)) {
        const icu::UnicodeString part = icu::UnicodeString::fromUTF8(
            icu::StringPiece(slice.data(), static_cast<int32_t>(slice.size())));
        utf16.append(reinterpret_cast<const char16_t*>(part.getBuffer()),
                     static_cast<std::size_t>(part.length()));
    }
    const char16_t* units = utf16.data();
    const std::size_t n = utf16.size();
    for (std::size_t i = 0; i < n; i += chunkUnits) {
        const std::size_t count = std::min(chunkUnits, n - i);
        const EventPtr down = sendChunk(units + i, count, true);
        const EventPtr up = sendChunk(units + i, count, false);
        platform::sleepMicroseconds(afterChunk);
    }
}
