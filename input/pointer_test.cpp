/*
 * Checks clicks, drags, scrolls and moves by the exact sequence of platform calls they make. The
 * fake platform records each call as a line of text, and a test compares that log with one built
 * from small helpers, or looks at single lines by position. Those positions rest on the log's
 * layout: a plain mouse event takes four lines (mouse, clickState, post, release), a modifier's
 * flags add a fifth, and a pause takes one. A test that runs several cases resets the fake before
 * each, then sets what that case needs, such as the check at which the reader is gone.
 */
#include "input/pointer.h"

#include <gtest/gtest.h>

#include "expect.h"
#include "input/post.h"
#include "platform/events.h"

namespace input {

namespace {

// Event types by the numbers that the log's "mouse" lines show, so an expected event can be
// compared as text.
constexpr int leftDown = 1, leftUp = 2, rightDown = 3, rightUp = 4, moved = 5, dragged = 6;
constexpr int otherDown = 25, otherUp = 26, otherDragged = 27;

class PointerTest : public testing::Test {
protected:
    void SetUp() override { resetFake(); }
    // Runs after each test, so an event that is created but not released fails the test even when
    // its log matches.
    void TearDown() override { EXPECT_EQ(fake.liveEvents, 0); }
};

// The log of a whole click without modifiers: the move and its pause, then n rounds of press,
// hold, release and gap, then the wait for delivery. The click state rises with each round, and
// press and release of one round share it. The pauses are written as numbers here, so changing a
// constant in the code under test shows up as a failure.
Log clicks(int down, int up, int button, double x, double y, int n) {
    Log log = mouseEvent(moved, x, y, button);
    log.push_back(sleep(30000));
    for (int i = 1; i <= n; ++i) {
        append(log, mouseEvent(down, x, y, button, i));
        log.push_back(sleep(20000));
        append(log, mouseEvent(up, x, y, button, i));
        log.push_back(sleep(60000));
    }
    log.push_back("deliverPosted");
    return log;
}

// Written out line by line rather than through clicks(), so the helper that the other tests rely
// on is itself held against a literal log for the same sequence.
TEST_F(PointerTest, LeftDoubleClickAtAPoint) {
    click({100, 200}, "left", 2);
    const Log want = {
        "mouse 5 at 100,200 button 0",
        "clickState 1",
        "post",
        "release",
        "sleep 30000",
        "mouse 1 at 100,200 button 0",
        "clickState 1",
        "post",
        "release",
        "sleep 20000",
        "mouse 2 at 100,200 button 0",
        "clickState 1",
        "post",
        "release",
        "sleep 60000",
        "mouse 1 at 100,200 button 0",
        "clickState 2",
        "post",
        "release",
        "sleep 20000",
        "mouse 2 at 100,200 button 0",
        "clickState 2",
        "post",
        "release",
        "sleep 60000",
        "deliverPosted",
    };
    EXPECT_EQ(fake.log, want);
}

// The move before the press already carries button number 1, and a negative, fractional coordinate
// reaches the event unchanged.
TEST_F(PointerTest, RightClickMovesWithTheRightButtonNumber) {
    click({-3.5, 7}, "right", 1);
    EXPECT_EQ(fake.log, clicks(rightDown, rightUp, 1, -3.5, 7, 1));
}

TEST_F(PointerTest, ButtonAndCountChoices) {
    struct Case {
        std::string button;
        int64_t count;
        int clicks;
    };
    // Button names match by exact case, so "Right" and "Middle" fall back to the left button, as
    // the empty name does. Counts below 1 become 1 and 7 becomes 3; INT64_MIN shows that the clamp
    // holds at the far end of the range.
    const Case cases[] = {
        {"Right", 1, 1}, {"", 1, 1},     {"Middle", 1, 1}, {"left", 0, 1},
        {"left", -5, 1}, {"left", 3, 3}, {"left", 7, 3},   {"left", INT64_MIN, 1},
    };
    for (const Case& c : cases) {
        resetFake();
        click({1, 2}, c.button, c.count);
        EXPECT_EQ(fake.log, clicks(leftDown, leftUp, 0, 1, 2, c.clicks))
            << "button '" << c.button << "' count " << c.count;
    }
}

TEST_F(PointerTest, MiddleClickUsesTheOtherButtonsEvents) {
    click({4, 8}, "middle", 2);
    EXPECT_EQ(fake.log, clicks(otherDown, otherUp, 2, 4, 8, 2));
}

// A modifier key's press or release: its event carries the flags held once it is done.
Log modifierKey(int code, bool down, const char* flags) {
    return {"key " + std::to_string(code) + (down ? " down" : " up"), std::string("flags ") + flags,
            "post", "release"};
}

// What a click's mouse event is when modifiers are held: the flags set after the click state.
Log withFlags(Log event, const char* flags) {
    // Position 2 lies just after the mouse and clickState lines and before "post": flags set after
    // posting would come too late for the event.
    event.insert(event.begin() + 2, std::string("flags ") + flags);
    return event;
}

TEST_F(PointerTest, ModifiersAreHeldForTheWholeClick) {
    using namespace platform::eventFlag;
    // The flags are given with shift first, yet cmd (55) goes down first, since the modifier table
    // sets the order. The held flags grow from 0x100000 to 0x120000, stay there for every mouse
    // event, and shrink back through 0x100000 to 0x0 as the keys come up in reverse.
    click({5, 6}, "right", 1, shift | command);
    Log want = modifierKey(55, true, "0x100000");
    append(want, modifierKey(56, true, "0x120000"));
    append(want, withFlags(mouseEvent(moved, 5, 6, 1), "0x120000"));
    want.push_back(sleep(30000));
    append(want, withFlags(mouseEvent(rightDown, 5, 6, 1), "0x120000"));
    want.push_back(sleep(20000));
    append(want, withFlags(mouseEvent(rightUp, 5, 6, 1), "0x120000"));
    want.push_back(sleep(60000));
    append(want, modifierKey(56, false, "0x100000"));
    append(want, modifierKey(55, false, "0x0"));
    want.push_back("deliverPosted");
    EXPECT_EQ(fake.log, want);
}

TEST_F(PointerTest, EveryModifierHasItsOwnKey) {
    using namespace platform::eventFlag;
    struct Case {
        uint64_t flag;
        int code;
    };
    const Case cases[] = {
        {command, 55}, {control, 59}, {alternate, 58}, {shift, 56}, {secondaryFn, 63}};
    for (const Case& c : cases) {
        resetFake();
        click({0, 0}, "left", 1, c.flag);
        EXPECT_EQ(fake.log.front(), "key " + std::to_string(c.code) + " down");
        // Counted from the end: "deliverPosted" is the last line and the key's release takes the
        // four before it (key, flags, post, release), so its key line is fifth from last.
        EXPECT_EQ(fake.log[fake.log.size() - 5], "key " + std::to_string(c.code) + " up");
    }
}

TEST_F(PointerTest, MiddleDragWithAModifierHoldsItToTheDrop) {
    // A distance of 20 by 10 over 20 steps moves the pointer by 1 and 0.5 each time, so step i is
    // expected at i, i / 2.
    drag({0, 0}, {20, 10}, "middle", platform::eventFlag::control);
    Log want = modifierKey(59, true, "0x40000");
    append(want, withFlags(mouseEvent(moved, 0, 0, 2), "0x40000"));
    want.push_back(sleep(40000));
    append(want, withFlags(mouseEvent(otherDown, 0, 0, 2), "0x40000"));
    for (int i = 1; i <= 20; ++i) {
        append(want, withFlags(mouseEvent(otherDragged, i, i / 2.0, 2), "0x40000"));
        want.push_back(sleep(12000));
    }
    append(want, withFlags(mouseEvent(otherUp, 20, 10, 2), "0x40000"));
    // The key comes up only after the button has, so the drop itself still happens with the
    // modifier held.
    append(want, modifierKey(59, false, "0x0"));
    want.push_back("deliverPosted");
    EXPECT_EQ(fake.log, want);
}

TEST_F(PointerTest, OnlyTheMiddleButtonChangesADrag) {
    drag({0, 0}, {1, 1}, "right");
    EXPECT_EQ(fake.log[5], "mouse 1 at 0,0 button 0");
}

TEST_F(PointerTest, DragStepsAsDoubleArithmeticGivesThem) {
    drag({0, 0}, {100, 50});
    // The eleventh step shows the rounding of 11 / 20 * 100 and 11 / 20 * 50.
    const std::pair<const char*, const char*> steps[] = {
        {"5", "2.5"},
        {"10", "5"},
        {"15", "7.5"},
        {"20", "10"},
        {"25", "12.5"},
        {"30", "15"},
        {"35", "17.5"},
        {"40", "20"},
        {"45", "22.5"},
        {"50", "25"},
        {"55.000000000000007", "27.500000000000004"},
        {"60", "30"},
        {"65", "32.5"},
        {"70", "35"},
        {"75", "37.5"},
        {"80", "40"},
        {"85", "42.5"},
        {"90", "45"},
        {"95", "47.5"},
        {"100", "50"},
    };
    Log want = mouseEvent(moved, 0, 0, 0);
    want.push_back(sleep(40000));
    append(want, mouseEvent(leftDown, 0, 0, 0));
    for (const auto& [x, y] : steps) {
        // The coordinates are given as text, so the digits in the log are pinned directly instead
        // of being computed a second time by the test.
        append(want, {std::string("mouse 6 at ") + x + "," + y + " button 0", "clickState 1",
                      "post", "release", sleep(12000)});
    }
    append(want, mouseEvent(leftUp, 100, 50, 0));
    want.push_back("deliverPosted");
    EXPECT_EQ(fake.log, want);
    // The first step, with no pause after the press.
    EXPECT_EQ(fake.log[9], "mouse 6 at 5,2.5 button 0");
}

TEST_F(PointerTest, DragStepsRoundTheProductBeforeTheSum) {
    // A fused multiply-add would give 1.0479999999999998 for the twelfth step's x.
    drag({0.37, 0}, {1.5, 0});
    EXPECT_EQ(fake.log[9 + 11 * 5], "mouse 6 at 1.048,0 button 0");
}

TEST_F(PointerTest, DragEndsAtTheEndPointExactly) {
    // With these values the last step point differs from the end point by rounding.
    drag({0.7, 0.7}, {0.1, 0.1});
    // From the end: one line for the delivery, four for the release and five for the last step
    // with its pause, so the step begins ten lines back and the release five.
    EXPECT_EQ(fake.log[fake.log.size() - 10],
              "mouse 6 at 0.099999999999999978,0.099999999999999978 button 0");
    EXPECT_EQ(fake.log[fake.log.size() - 5],
              "mouse 2 at 0.10000000000000001,0.10000000000000001 button 0");
}

// Between two clicks, and between two drag steps, the helper asks whether the reader of its
// replies is still there; once it has gone nothing more is posted but the release of a held
// button, where the pointer is.
TEST_F(PointerTest, ClickStopsBetweenClicksOnceTheParentHasGone) {
    struct Case {
        int64_t count;
        int goneAtCheck;  // 0: never
        int clicksMade;
        int checks;
        bool waitsForDelivery;  // only a click made to its end waits for it to arrive
    };
    // The question is asked before every click but the first. Three clicks therefore take two
    // checks, and a single click asks none, so it runs to its end and waits for delivery even
    // though the reader would be gone at check 1.
    const Case cases[] = {
        {3, 0, 3, 2, true}, {3, 1, 1, 1, false}, {3, 2, 2, 2, false}, {1, 1, 1, 0, true}};
    for (const Case& c : cases) {
        resetFake();
        fake.readerGoneAtCheck = c.goneAtCheck;
        click({4, 5}, "right", c.count);
        Log want = clicks(rightDown, rightUp, 1, 4, 5, c.clicksMade);
        // clicks() ends with "deliverPosted", which a stopped click does not reach.
        if (!c.waitsForDelivery) want.pop_back();
        EXPECT_EQ(fake.log, want) << c.count << " clicks, gone at check " << c.goneAtCheck;
        EXPECT_EQ(fake.readerChecks, c.checks) << c.count << " clicks";
    }
}

TEST_F(PointerTest, DragLetsGoWhereItIsOnceTheParentHasGone) {
    struct Case {
        int goneAtCheck;  // 0: never
        int stepsMade;
        int checks;
        double releaseX, releaseY;
    };
    // A full drag asks before steps 2 to 20, which makes 19 checks. Gone at check 5 means that
    // step 6 is not taken: five steps of 5 by 2.5 leave the pointer at 25,12.5, and the button is
    // released there instead of at 100,50.
    const Case cases[] = {{0, 20, 19, 100, 50}, {1, 1, 1, 5, 2.5}, {5, 5, 5, 25, 12.5}};
    for (const Case& c : cases) {
        resetFake();
        fake.readerGoneAtCheck = c.goneAtCheck;
        drag({0, 0}, {100, 50});
        Log want = mouseEvent(moved, 0, 0, 0);
        want.push_back(sleep(40000));
        append(want, mouseEvent(leftDown, 0, 0, 0));
        for (int i = 1; i <= c.stepsMade; ++i) {
            const double t = i / 20.0;  // as the steps are computed, rounding included
            append(want, mouseEvent(dragged, 100 * t, 50 * t, 0));
            want.push_back(sleep(12000));
        }
        append(want, mouseEvent(leftUp, c.releaseX, c.releaseY, 0));
        // Only a drag made to its end waits for its events to arrive: nobody waits for the rest.
        if (c.goneAtCheck == 0) want.push_back("deliverPosted");
        EXPECT_EQ(fake.log, want) << "gone at check " << c.goneAtCheck;
        EXPECT_EQ(fake.readerChecks, c.checks) << "gone at check " << c.goneAtCheck;
    }
}

// Held modifiers are let go of too, after the last click made or the release of the dragged
// button where it stopped.
TEST_F(PointerTest, AStoppedClickOrDragLetsGoOfItsModifiers) {
    using namespace platform::eventFlag;
    // Gone at the first check, which comes before the second click: of three clicks one is made,
    // then shift is released and the log ends without a wait for delivery.
    fake.readerGoneAtCheck = 1;
    click({5, 6}, "left", 3, shift);
    Log want = modifierKey(56, true, "0x20000");
    append(want, withFlags(mouseEvent(moved, 5, 6, 0), "0x20000"));
    want.push_back(sleep(30000));
    append(want, withFlags(mouseEvent(leftDown, 5, 6, 0), "0x20000"));
    want.push_back(sleep(20000));
    append(want, withFlags(mouseEvent(leftUp, 5, 6, 0), "0x20000"));
    want.push_back(sleep(60000));
    append(want, modifierKey(56, false, "0x0"));
    EXPECT_EQ(fake.log, want);

    resetFake();
    fake.readerGoneAtCheck = 1;
    drag({0, 0}, {20, 10}, "middle", control);
    want = modifierKey(59, true, "0x40000");
    append(want, withFlags(mouseEvent(moved, 0, 0, 2), "0x40000"));
    want.push_back(sleep(40000));
    append(want, withFlags(mouseEvent(otherDown, 0, 0, 2), "0x40000"));
    append(want, withFlags(mouseEvent(otherDragged, 1, 0.5, 2), "0x40000"));
    want.push_back(sleep(12000));
    // One step of twenty over 20 by 10 has been made, so the button comes up at 1,0.5, and control
    // only after it.
    append(want, withFlags(mouseEvent(otherUp, 1, 0.5, 2), "0x40000"));
    append(want, modifierKey(59, false, "0x0"));
    EXPECT_EQ(fake.log, want);
}

TEST_F(PointerTest, ScrollPutsDyOnTheFirstWheel) {
    scroll({10, 20}, -4, 3);
    Log want = mouseEvent(moved, 10, 20, 0);
    // The fake prints the vertical amount first, so dy = 3 comes before dx = -4. The event is
    // released last because scroll() owns it until it returns, after the wait for delivery.
    append(want, {"sleep 30000", "scroll lines 3 -4 0", "post", "deliverPosted", "release"});
    EXPECT_EQ(fake.log, want);
}

TEST_F(PointerTest, MoveIsOneEventWithNoPause) {
    mouse(platform::MouseType::moved, {250.75, -1}, platform::MouseButton::left);
    EXPECT_EQ(fake.log, mouseEvent(moved, 250.75, -1, 0));
}

TEST_F(PointerTest, WithoutASourceNothingIsPostedButEveryPauseIsTaken) {
    fake.nullSource = true;
    // The actions read the shared source at each call, so it is replaced by the null one before
    // they run. Clearing the log then leaves only what the actions themselves do.
    source = platform::createEventSource();
    fake.log.clear();
    click({1, 1}, "left", 3);
    drag({0, 0}, {1, 1});
    scroll({0, 0}, 1, 1);
    int sleeps = 0, posts = 0;
    long slept = 0;
    for (const std::string& line : fake.log) {
        if (line.rfind("sleep ", 0) == 0) ++sleeps, slept += std::stol(line.substr(6));
        if (line == "post") ++posts;
    }
    EXPECT_EQ(posts, 0);
    // The click pauses once after the move and twice for each of three clicks (7), the drag once
    // before the press and once per step (21), the scroll once.
    EXPECT_EQ(sleeps, 7 + 21 + 1);
    // In microseconds: 30000 + 3 * (20000 + 60000) for the click, 40000 + 20 * 12000 for the drag,
    // and 30000 for the scroll.
    EXPECT_EQ(slept, 270000 + 280000 + 30000);
}

}  // namespace

}  // namespace input
