#include "platform/display/held_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace platform::display {
namespace {

TEST(HeldInput, EachButtonHasItsEvdevCode) {
    EXPECT_EQ(evdevButton(MouseButton::left), uint32_t{BTN_LEFT});
    EXPECT_EQ(evdevButton(MouseButton::right), uint32_t{BTN_RIGHT});
    EXPECT_EQ(evdevButton(MouseButton::center), uint32_t{BTN_MIDDLE});
}

// Each row is a press (true) or release (false) of a button, and the buttons held after it.
TEST(HeldInput, HeldButtonsAreEachKeptOnceAndOnlyWhileDown) {
    struct Step {
        uint32_t code;
        bool down;
        std::vector<uint32_t> heldAfter;
    };
    const std::vector<Step> steps{
        {BTN_LEFT, false, {}},  // a release of nothing held
        {BTN_LEFT, true, {BTN_LEFT}},
        {BTN_LEFT, true, {BTN_LEFT}},  // pressed twice, held once
        {BTN_RIGHT, true, {BTN_LEFT, BTN_RIGHT}},
        {BTN_LEFT, false, {BTN_RIGHT}},
        {BTN_LEFT, false, {BTN_RIGHT}},  // released twice
        {BTN_RIGHT, false, {}},
    };
    std::vector<uint32_t> held;
    for (const Step& step : steps) {
        noteButton(held, step.code, step.down);
        EXPECT_EQ(held, step.heldAfter) << step.code << (step.down ? " down" : " up");
    }
}

TEST(HeldInput, ModifiersGoDownInOrderAndHeldOnesAreLeftAlone) {
    const std::vector<Modifier> modifiers{Modifier::control, Modifier::alt, Modifier::shift};
    const uint32_t alt = modifierKeysym(Modifier::alt);
    std::vector<uint32_t> sent;
    const std::vector<uint32_t> pressed = pressModifiers(
        modifiers, [&](uint32_t key) { return key == alt; },
        [&](uint32_t key) {
            sent.push_back(key);
            return true;
        });
    const std::vector<uint32_t> expected{modifierKeysym(Modifier::control),
                                         modifierKeysym(Modifier::shift)};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(pressed, expected);
}

// A modifier the layout has no key for is not answered as pressed, so nothing releases it later.
TEST(HeldInput, AModifierWithoutAKeyIsNotAnsweredAsPressed) {
    const std::vector<Modifier> modifiers{Modifier::super, Modifier::shift};
    const uint32_t super = modifierKeysym(Modifier::super);
    std::vector<uint32_t> sent;
    const std::vector<uint32_t> pressed = pressModifiers(
        modifiers, [](uint32_t) { return false; },
        [&](uint32_t key) {
            sent.push_back(key);
            return key != super;
        });
    EXPECT_EQ(sent, (std::vector<uint32_t>{super, modifierKeysym(Modifier::shift)}));
    EXPECT_EQ(pressed, (std::vector<uint32_t>{modifierKeysym(Modifier::shift)}));
}

}  // namespace
}  // namespace platform::display
