// Any text as a key combination and as text to type, on the recording fake: nothing may crash,
// every event made is released, and the typed chunks carry the text's UTF-16 units in order,
// at most 16 to an event, none ending on the first half of a surrogate pair.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fake.h"
#include "input/keys.h"
#include "input/typing.h"
#include "platform/text.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Requests carry only valid UTF-8; their decoder drops everything else.
    if (!text::isValidUtf8(text)) return 0;

    resetFake();
    const bool known = input::pressCombo(text);
    std::size_t posted = 0;
    for (const std::string& call : fake.log) posted += call == "post";
    if (posted != (known ? 2u : 0u) || fake.liveEvents != 0) std::abort();

    resetFake();
    input::typeText(text);
    if (fake.liveEvents != 0) std::abort();
    std::u16string typed;
    bool down = false;
    for (const std::string& call : fake.log) {
        if (call.rfind("key ", 0) == 0) down = call.ends_with(" down");
        if (call.rfind("unicode", 0) != 0 || !down) continue;
        std::size_t units = 0;
        for (std::size_t at = 7; at < call.size(); at += 5, ++units) {
            typed.push_back(
                static_cast<char16_t>(std::strtoul(call.substr(at + 1, 4).c_str(), nullptr, 16)));
        }
        if (units == 0 || units > 16) std::abort();
        if (typed.back() >= 0xD800 && typed.back() <= 0xDBFF) std::abort();
    }
    if (typed != platform::utf16FromUtf8(text)) std::abort();
    return 0;
}
