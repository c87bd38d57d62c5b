// What the helper's events make arrive in a GTK window on KWin, through its fake input: pointer
// motion in the layout's logical pixels, clicks counted by the toolkit, drags, both scroll axes,
// key combinations by the character on the user's layout; nothing left pressed when the helper is
// ended; and no fake input where no desktop entry grants it.
#include "kde_fixture.h"

namespace {

using nlohmann::json;
using probe_events::only;

class PointerKdeTest : public KdeTest {};

TEST_F(PointerKdeTest, MoveClickScrollAndDragArriveWhereSent) {
    auto probe = startProbe("org.example.Probe", false, GTK3_PROBE);
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*probe));
    ASSERT_TRUE(findProbe(*helper, *probe));

    // KWin 5.27 puts its pointer on whole logical pixels: a point between them arrives at the
    // nearest.
    expectMovesArrive(*helper, *probe,
                      {{200, 150, 200, 150},
                       {210.5, 170.5, 211, 171},
                       {100.25, 120.75, 100, 121},
                       {5, 290, 5, 290}});
    expectClicksCounted(*helper, *probe);

    // Up and left are the negative directions of GTK's deltas; a line is one wheel notch.
    const struct {
        int dx, dy;
        double gtkDx, gtkDy;
    } scrolls[] = {{0, 2, 0, -3}, {0, -1, 0, 1.5}, {1, 0, -1.5, 0}, {-2, 0, 3, 0}};
    for (const auto& c : scrolls) {
        perform(*helper, request("scroll", 100, 100, {{"dx", c.dx}, {"dy", c.dy}}));
        double dx = 0, dy = 0;
        for (const json& s : only(askProbe(*probe, "events"), "scroll")) {
            dx += double(s[1]);
            dy += double(s[2]);
        }
        EXPECT_EQ(dx, c.gtkDx) << c.dx << "," << c.dy;
        EXPECT_EQ(dy, c.gtkDy) << c.dx << "," << c.dy;
    }

    expectDragArrives(*helper, *probe, 2);
    EXPECT_EQ(helper->finish(), 0);
}

TEST_F(PointerKdeTest, ASignalMidDragReleasesTheButton) {
    auto probe = startProbe("org.example.Probe", false, GTK3_PROBE);
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*probe));
    ASSERT_TRUE(findProbe(*helper, *probe));
    expectASignalMidDragReleasesTheButton(*helper, *probe);
}

// The one virtual output in logical pixels, and the pointer where the helper put it: KWin tells
// a client nothing of where the pointer is.
TEST_F(PointerKdeTest, ScreensAreTheOutputsAndThePointerIsWhereItWasPut) {
    expectTheScreenAndThePointerWhereItWasPut();
}

class KeysKdeTest : public KdeTest {};

TEST_F(KeysKdeTest, CombinationArrivesAsItsKeyWithItsModifiers) {
    auto probe = startProbe("org.example.Probe", false, GTK3_PROBE);
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*probe));
    expectKeys(*helper, *probe, usCombinations());
    expectKeys(*helper, *probe, {{"b", {"key", "b", json::array()}}});
    EXPECT_EQ(helper->finish(), 0);
}

// On a German layout Z and Y change places: "ctrl+z" is the key that types z there, the one a US
// keyboard has Y on.
class GermanKeysKdeTest : public KeysKdeTest {
protected:
    support::KdeSession::Options sessionOptions() const override { return {true, "de"}; }
};

TEST_F(GermanKeysKdeTest, CombinationNamesTheCharacterOnTheUsersLayout) {
    auto probe = startProbe("org.example.Probe", false, GTK3_PROBE);
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*probe));
    expectKeys(*helper, *probe,
               {
                   {"ctrl+z", {"key", "z", {"ctrl"}}},
                   {"y", {"key", "y", json::array()}},
                   {"shift+y", {"key", "Y", {"shift"}}},
               });
    EXPECT_EQ(helper->finish(), 0);
}

// Without the desktop entry KWin lists no fake input to the helper, which then has nothing to
// post through: it says so rather than posting to nobody.
class UngrantedKdeTest : public KdeTest {
protected:
    support::KdeSession::Options sessionOptions() const override { return {false, "us"}; }
};

TEST_F(UngrantedKdeTest, WithoutTheDesktopEntryTheHelperIsNotTrusted) {
    auto helper = startHelper();
    EXPECT_EQ(ask(*helper, {{"cmd", "perms"}}), (json{{"ok", true}, {"accessibility", false}}));
    EXPECT_EQ(helper->finish(), 0);
}

}  // namespace
