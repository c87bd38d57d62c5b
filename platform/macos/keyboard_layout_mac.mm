// The key that types a character on the current keyboard layout, from the layout's own Unicode
// key table: the Text Input Sources service names the layout, and UCKeyTranslate tells what each
// key types. Every call runs in its own autorelease pool, as every call into the frameworks here
// does: the request loop's thread has none. The Text Input Sources calls belong on the main
// thread, which is the request loop's.
//
// Availability, for the macOS 12 deployment target: TISCopyCurrentKeyboardLayoutInputSource,
// TISCopyCurrentASCIICapableKeyboardLayoutInputSource, TISGetInputSourceProperty and
// kTISPropertyUnicodeKeyLayoutData need 10.5; UCKeyTranslate and LMGetKbdType date from 10.2 at
// the latest; CFDataGetBytePtr and CFRelease from 10.0.
#include "platform/keyboard_layout.h"

#include <CoreFoundation/CoreFoundation.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "text/utf8.h"

// Our declarations of the calls, after Apple's documentation of the Text Input Sources service
// (HIToolbox, in the Carbon framework) and of UCKeyTranslate (CoreServices); the helper includes
// no Carbon header. A TISInputSourceRef is a CoreFoundation object, released with CFRelease; a
// UCKeyboardLayout is only ever reached through a pointer into the layout's data.
extern "C" {
typedef struct __TISInputSource* TISInputSourceRef;
struct UCKeyboardLayout;
TISInputSourceRef TISCopyCurrentKeyboardLayoutInputSource(void);
TISInputSourceRef TISCopyCurrentASCIICapableKeyboardLayoutInputSource(void);
void* TISGetInputSourceProperty(TISInputSourceRef inputSource, CFStringRef propertyKey);
extern const CFStringRef kTISPropertyUnicodeKeyLayoutData;
unsigned char LMGetKbdType(void);
int UCKeyTranslate(const UCKeyboardLayout* keyLayoutPtr, unsigned short virtualKeyCode,
                   unsigned short keyAction, unsigned int modifierKeyState,
                   unsigned int keyboardType, unsigned int keyTranslateOptions,
                   unsigned int* deadKeyState, unsigned long maxStringLength,
                   unsigned long* actualStringLength, unsigned short unicodeString[]);
}

static_assert(sizeof(char16_t) == sizeof(unsigned short), "UTF-16 units are compared as they are");

namespace platform {

namespace {

constexpr unsigned short keyActionDown = 0;  // kUCKeyActionDown
constexpr unsigned int noDeadKeys = 1;       // kUCKeyTranslateNoDeadKeysMask
// UCKeyTranslate takes the event modifiers shifted right by eight: Shift (1 << 9) becomes 2.
constexpr unsigned int shiftState = 2;
constexpr unsigned int noModifiers = 0;
// The keys that type characters: letters, digits and punctuation, the ISO key beside the left
// Shift (10) among them, are the codes up to 50. The keypad's come later and are left out, so
// that "." and "-" are the main block's keys.
constexpr unsigned short lastCharacterKey = 50;

struct ReleaseCf {
    void operator()(const void* object) const { CFRelease(object); }
};
using InputSource = std::unique_ptr<std::remove_pointer_t<TISInputSourceRef>, ReleaseCf>;

// The first key of the source's layout that types exactly `character` without Shift, or else
// with it; dead keys count as typing their own character.
std::optional<uint16_t> keyTyping(TISInputSourceRef source, std::u16string_view character) {
    if (!source) return std::nullopt;
    // An input method without a key layout of its own has no such data.
    const auto data =
        static_cast<CFDataRef>(TISGetInputSourceProperty(source, kTISPropertyUnicodeKeyLayoutData));
    if (!data) return std::nullopt;
    const auto* layout = reinterpret_cast<const UCKeyboardLayout*>(CFDataGetBytePtr(data));
    const unsigned int keyboardType = LMGetKbdType();
    for (const unsigned int modifiers : {noModifiers, shiftState}) {
        for (unsigned short code = 0; code <= lastCharacterKey; ++code) {
            unsigned int deadKeyState = 0;
            unsigned short typed[4];
            unsigned long length = 0;
            if (UCKeyTranslate(layout, code, keyActionDown, modifiers, keyboardType, noDeadKeys,
                               &deadKeyState, 4, &length, typed) != 0) {
                continue;
            }
            if (std::u16string_view(reinterpret_cast<const char16_t*>(typed), length) ==
                character) {
                return code;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

// The layout chosen now, which the user may change between two requests; when no key of it types
// the character (a Cyrillic or Greek layout and a Latin letter), the ASCII-capable layout the
// system pairs with it, which shortcuts fall back to as well.
std::optional<uint16_t> keyCodeTyping(std::string_view character) {
    @autoreleasepool {
        const std::u16string units = text::utf16Of(character);
        const InputSource current{TISCopyCurrentKeyboardLayoutInputSource()};
        if (const std::optional<uint16_t> code = keyTyping(current.get(), units)) return code;
        const InputSource ascii{TISCopyCurrentASCIICapableKeyboardLayoutInputSource()};
        return keyTyping(ascii.get(), units);
    }
}

}  // namespace platform
