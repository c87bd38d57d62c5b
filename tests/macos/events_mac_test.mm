#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/macos/casts_mac.h"

namespace {

using platform::cgEvent;
using platform::MouseButton;
using platform::MouseType;

// The source every test's events are made from, as start-up makes it.
platform::EventSource* source() {
    static platform::EventSource* const made = platform::createEventSource();
    return made;
}

TEST(MacEvents, TheSourceIsCreated) { EXPECT_NE(source(), nullptr); }

TEST(MacEvents, MouseEventsCarryTheirTypePointButtonAndClickState) {
    struct Case {
        MouseType type;
        MouseButton button;
        CGEventType wantType;
        int64_t wantButton;
    };
    const Case cases[] = {
        {MouseType::leftDown, MouseButton::left, kCGEventLeftMouseDown, 0},
        {MouseType::leftUp, MouseButton::left, kCGEventLeftMouseUp, 0},
        {MouseType::rightDown, MouseButton::right, kCGEventRightMouseDown, 1},
        {MouseType::rightUp, MouseButton::right, kCGEventRightMouseUp, 1},
        {MouseType::moved, MouseButton::left, kCGEventMouseMoved, 0},
        {MouseType::leftDragged, MouseButton::left, kCGEventLeftMouseDragged, 0},
    };
    for (const Case& c : cases) {
        const platform::EventPtr event{
            platform::createMouseEvent(source(), c.type, {120.5, 40.25}, c.button)};
        ASSERT_NE(event, nullptr) << static_cast<int>(c.type);
        platform::setClickState(event.get(), 3);
        CGEventRef made = cgEvent(event.get());
        EXPECT_EQ(CGEventGetType(made), c.wantType);
        EXPECT_EQ(CGEventGetIntegerValueField(made, kCGMouseEventButtonNumber), c.wantButton);
        EXPECT_EQ(CGEventGetIntegerValueField(made, kCGMouseEventClickState), 3);
        EXPECT_EQ(CGEventGetLocation(made).x, 120.5);
        EXPECT_EQ(CGEventGetLocation(made).y, 40.25);
    }
}

// Start-up passes a failed source on as it is; CoreGraphics then makes events on its own.
TEST(MacEvents, ANullSourceStillMakesEvents) {
    const platform::EventPtr mouse{
        platform::createMouseEvent(nullptr, MouseType::moved, {1, 2}, MouseButton::left)};
    const platform::EventPtr key{platform::createKeyboardEvent(nullptr, 0, true)};
    const platform::EventPtr scroll{platform::createScrollEvent(nullptr, 1, 0, 0)};
    EXPECT_NE(mouse, nullptr);
    EXPECT_NE(key, nullptr);
    EXPECT_NE(scroll, nullptr);
}

TEST(MacEvents, ScrollEventsCountLinesOnTwoWheels) {
    const platform::EventPtr event{platform::createScrollEvent(source(), -3, 5, 0)};
    ASSERT_NE(event, nullptr);
    CGEventRef made = cgEvent(event.get());
    EXPECT_EQ(CGEventGetType(made), kCGEventScrollWheel);
    EXPECT_EQ(CGEventGetIntegerValueField(made, kCGScrollWheelEventDeltaAxis1), -3);
    EXPECT_EQ(CGEventGetIntegerValueField(made, kCGScrollWheelEventDeltaAxis2), 5);
    EXPECT_EQ(CGEventGetIntegerValueField(made, kCGScrollWheelEventIsContinuous), 0);
}

TEST(MacEvents, KeyboardEventsCarryKeyCodeDirectionAndFlags) {
    struct Case {
        uint16_t keyCode;
        bool keyDown;
        uint64_t flags;
        CGEventType wantType;
    };
    const Case cases[] = {
        {0x24, true, 0x100000 | 0x20000, kCGEventKeyDown},  // return with command and shift
        {0x24, false, 0x100000 | 0x20000, kCGEventKeyUp},
        {0x7e, true, 0x800000, kCGEventKeyDown},  // up arrow with fn
        {0x00, true, 0, kCGEventKeyDown},         // flags replaced, not added to
    };
    for (const Case& c : cases) {
        const platform::EventPtr event{
            platform::createKeyboardEvent(source(), c.keyCode, c.keyDown)};
        ASSERT_NE(event, nullptr) << c.keyCode;
        platform::setFlags(event.get(), 0x40000);
        platform::setFlags(event.get(), c.flags);
        CGEventRef made = cgEvent(event.get());
        EXPECT_EQ(CGEventGetType(made), c.wantType) << c.keyCode;
        EXPECT_EQ(CGEventGetIntegerValueField(made, kCGKeyboardEventKeycode), c.keyCode);
        EXPECT_EQ(CGEventGetFlags(made), c.flags) << c.keyCode;
    }
}

TEST(MacEvents, KeyboardEventsCarryTheUnicodeUnitsSet) {
    const std::u16string cases[] = {
        u"a",
        u"\u00e9\U0001F600",  // a surrogate pair stays two units
        u"sixteen units ok",  // a whole chunk
    };
    for (const std::u16string& units : cases) {
        const platform::EventPtr event{platform::createKeyboardEvent(source(), 0, true)};
        ASSERT_NE(event, nullptr);
        platform::setUnicodeString(event.get(), units.data(), units.size());
        UniChar read[32] = {};
        UniCharCount length = 0;
        CGEventKeyboardGetUnicodeString(cgEvent(event.get()), 32, &length, read);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(read), length), units);
    }
}

}  // namespace
