// What the helper's events make arrive in a GTK window on GNOME Shell, through mutter's
// remote-desktop session: pointer motion in the layout's logical pixels, clicks counted by the
// toolkit, drags, both scroll axes, key combinations with their modifiers; and nothing left
// pressed when the helper is ended.
#include "gnome_fixture.h"

namespace {

using nlohmann::json;
using probe_events::only;

class PointerGnomeTest : public GnomeTest {};

TEST_F(PointerGnomeTest, MoveClickAndDragArriveWhereSent) {
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*helper, *probe));
    ASSERT_TRUE(findProbe(*helper, *probe));

    // mutter puts the pointer where it is sent, between pixels too.
    expectMovesArrive(*helper, *probe,
                      {{200, 150, 200, 150}, {210.5, 170.5, 210.5, 170.5}, {5, 290, 5, 290}});
    expectClicksCounted(*helper, *probe);
    expectDragArrives(*helper, *probe, 0);
    EXPECT_EQ(helper->finish(), 0);
}

TEST_F(PointerGnomeTest, ScrollTurnsEachWheelItsOwnWayAndASignalReleasesADrag) {
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*helper, *probe));
    ASSERT_TRUE(findProbe(*helper, *probe));
    // Up and left are the negative directions of GTK's deltas.
    const struct {
        int dx, dy;
        bool up, left;
    } cases[] = {
        {0, 2, true, false}, {0, -1, false, false}, {1, 0, false, true}, {-2, 0, false, false}};
    for (const auto& c : cases) {
        perform(*helper, request("scroll", 100, 100, {{"dx", c.dx}, {"dy", c.dy}}));
        const json scrolls = only(askProbe(*probe, "events"), "scroll");
        ASSERT_FALSE(scrolls.empty()) << c.dx << "," << c.dy;
        double dx = 0, dy = 0;
        for (const json& s : scrolls) {
            dx += double(s[1]);
            dy += double(s[2]);
        }
        if (c.dy) EXPECT_EQ(dy < 0, c.up) << c.dx << "," << c.dy << " " << scrolls.dump();
        if (c.dx) EXPECT_EQ(dx < 0, c.left) << c.dx << "," << c.dy << " " << scrolls.dump();
        EXPECT_EQ(dx == 0, c.dx == 0) << scrolls.dump();
        EXPECT_EQ(dy == 0, c.dy == 0) << scrolls.dump();
    }
    expectASignalMidDragReleasesTheButton(*helper, *probe);
}

// The one virtual monitor in logical pixels, and the pointer where the helper put it: mutter
// tells a remote-desktop session nothing of where the pointer is.
TEST_F(PointerGnomeTest, ScreensAreTheMonitorsAndThePointerIsWhereItWasPut) {
    expectTheScreenAndThePointerWhereItWasPut();
}

class KeysGnomeTest : public GnomeTest {};

TEST_F(KeysGnomeTest, CombinationArrivesAsItsKeyWithItsModifiers) {
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*helper, *probe));
    // GNOME Shell keeps Super and Super-combinations for itself.
    expectKeys(*helper, *probe, usCombinations());
    perform(*helper, {{"cmd", "key"}, {"keys", "b"}});
    EXPECT_EQ(only(askProbe(*probe, "events"), "key"), (json{{"key", "b", json::array()}}));
    EXPECT_EQ(helper->finish(), 0);
}

}  // namespace
