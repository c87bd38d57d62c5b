// The text operations on macOS through CoreFoundation's CFString, which carries the system's own
// Unicode tables: the helper needs no text library that macOS does not ship.
//
// Availability, for the macOS 12 deployment target: every call here
// (CFStringCreateWithCharacters, CFStringCreateMutableCopy, CFStringLowercase, CFStringNormalize,
// CFStringGetLength, CFStringGetBytes, CFStringGetRangeOfComposedCharactersAtIndex, CFRelease)
// dates from 10.0 at the latest (CFStringNormalize from 10.2).
#include <CoreFoundation/CoreFoundation.h>

#include <algorithm>
#include <memory>
#include <type_traits>

#include "platform/text.h"
#include "text/utf8.h"

static_assert(sizeof(char16_t) == sizeof(UniChar), "UTF-16 units are copied as they are");

namespace platform {

namespace {

// Every string here comes from a Create or Copy call, so this code owns it.
struct ReleaseCf {
    void operator()(const void* object) const { CFRelease(object); }
};
using CfString = std::unique_ptr<std::remove_pointer_t<CFStringRef>, ReleaseCf>;
using CfMutableString = std::unique_ptr<std::remove_pointer_t<CFMutableStringRef>, ReleaseCf>;

// The units come from our own decoder: CFStringCreateWithBytes would drop a leading U+FEFF as a
// byte-order mark whatever its arguments, and refuse the whole text for one byte that is not
// UTF-8. Null only when memory runs out.
CfString cfString(std::string_view text) {
    const std::u16string units = text::utf16Of(text);
    return CfString{CFStringCreateWithCharacters(kCFAllocatorDefault,
                                                 reinterpret_cast<const UniChar*>(units.data()),
                                                 static_cast<CFIndex>(units.size()))};
}

CfMutableString mutableCopy(std::string_view text) {
    const CfString string = cfString(text);
    if (!string) return nullptr;
    return CfMutableString{CFStringCreateMutableCopy(kCFAllocatorDefault, 0, string.get())};
}

// The units in `range` as UTF-8: the first call measures, the second writes.
std::string utf8Of(CFStringRef string, CFRange range) {
    CFIndex size = 0;
    CFStringGetBytes(string, range, kCFStringEncodingUTF8, 0, false, nullptr, 0, &size);
    std::string out(static_cast<std::size_t>(size), '\0');
    CFStringGetBytes(string, range, kCFStringEncodingUTF8, 0, false,
                     reinterpret_cast<UInt8*>(out.data()), size, &size);
    out.resize(static_cast<std::size_t>(size));
    return out;
}

std::string utf8Of(CFStringRef string) {
    return utf8Of(string, CFRangeMake(0, CFStringGetLength(string)));
}

}  // namespace

// A null locale asks for the mapping that no language's rules change.
std::string lowerCase(std::string_view text) {
    const CfMutableString string = mutableCopy(text);
    if (!string) return text::validUtf8(text);
    CFStringLowercase(string.get(), nullptr);
    return utf8Of(string.get());
}

std::string canonicalForm(std::string_view text) {
    const CfMutableString string = mutableCopy(text);
    if (!string) return text::validUtf8(text);
    CFStringNormalize(string.get(), kCFStringNormalizationFormD);
    return utf8Of(string.get());
}

// CoreFoundation's composed character sequences are the clusters that text editing on macOS
// moves over: the user-perceived characters as the system itself counts them.
std::vector<std::string> graphemeClusters(std::string_view text) {
    std::vector<std::string> clusters;
    const CfString string = cfString(text);
    if (!string) return clusters;
    const CFIndex length = CFStringGetLength(string.get());
    for (CFIndex at = 0; at < length;) {
        const CFRange cluster = CFStringGetRangeOfComposedCharactersAtIndex(string.get(), at);
        // The range holds `at`; taking at least one unit keeps the walk going whatever it gives.
        const CFIndex end = std::max(cluster.location + cluster.length, at + 1);
        clusters.push_back(utf8Of(string.get(), CFRangeMake(at, end - at)));
        at = end;
    }
    return clusters;
}

std::u16string utf16FromUtf8(std::string_view text) { return text::utf16Of(text); }

}  // namespace platform
