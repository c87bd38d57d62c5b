// The helper's events as the probe window's controls receive them, under Wine.
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "typing_texts.h"
#include "wait_until.h"
#include "wine_fixture.h"

namespace windows_tests {

namespace {

// The events of one kind, in the order they arrived.
std::vector<json> eventsOf(const json& events, const std::vector<std::string>& kinds) {
    std::vector<json> found;
    for (const json& event : events) {
        if (std::find(kinds.begin(), kinds.end(), event["event"]) != kinds.end())
            found.push_back(event);
    }
    return found;
}

// The edit control keeps each line feed as CR LF.
std::string asEditKeepsIt(const std::string& text) {
    std::string kept;
    for (const char c : text) {
        if (c == '\n') kept += '\r';
        kept += c;
    }
    return kept;
}

class WineEvents : public WineDesktop {
protected:
    // A point of the edit control no click of the suite has used, so that each click count
    // starts afresh: a press near the last one soon after it would add to its count.
    static json freshPoint() {
        static int used = 0;
        const json rect = probe("where")["edit"];
        const int left = rect["left"].get<int>() + 20;
        const int width = rect["right"].get<int>() - 20 - left;
        const int x = left + (used++ * 37) % width;
        return {{"x", x}, {"y", (rect["top"].get<int>() + rect["bottom"].get<int>()) / 2}};
    }
};

TEST_F(WineEvents, TypedTextArrivesExactly) {
    for (const support::TypingText& t : support::typingTexts) {
        SCOPED_TRACE(t.name);
        focus("edit");
        probe("clear");
        EXPECT_EQ(helper({{"cmd", "type"}, {"text", t.text}})["ok"], true);
        EXPECT_EQ(probe("text")["text"], asEditKeepsIt(t.text));
    }
}

TEST_F(WineEvents, SurrogatePairArrivesAsTwoUnits) {
    focus("edit");
    probe("clear");
    ASSERT_EQ(helper({{"cmd", "type"}, {"text", "\U0001F600"}})["ok"], true);
    std::vector<int> units;
    for (const json& event : eventsOf(probe("events"), {"char"})) units.push_back(event["unit"]);
    EXPECT_EQ(units, (std::vector<int>{0xD83D, 0xDE00}));
}

TEST_F(WineEvents, ClickCountsAsTheControlCountsThem) {
    for (const std::string button : {"left", "right", "middle"}) {
        for (int count = 1; count <= 3; ++count) {
            SCOPED_TRACE(button + " " + std::to_string(count));
            focus("edit");
            json request = freshPoint();
            request["cmd"] = "click";
            request["count"] = count;
            request["button"] = button;
            ASSERT_EQ(helper(request)["ok"], true);
            const json events = probe("events");
            const std::vector<json> presses = eventsOf(events, {"press"});
            const std::vector<json> releases = eventsOf(events, {"release"});
            ASSERT_EQ(presses.size(), static_cast<std::size_t>(count));
            EXPECT_EQ(releases.size(), static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(presses[i]["button"], button);
                EXPECT_EQ(presses[i]["x"], request["x"]);
                EXPECT_EQ(presses[i]["y"], request["y"]);
                EXPECT_EQ(presses[i]["count"], i + 1);
            }
        }
    }
}

TEST_F(WineEvents, ModifiersAreHeldAroundTheClick) {
    // Wine's X11 driver takes the modifiers' state afresh from the X server when it moves the
    // pointer, which forgets keys that were sent: the press's own flags cannot be read here, so
    // the order of the events stands for them (the smoke test reads them on Windows).
    struct Case {
        const char* modifiers;
        std::vector<int> keys;  // the keys that go down before the press, in order
    };
    const Case cases[] = {
        {"shift", {16}},
        {"ctrl+alt", {17, 18}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modifiers);
        focus("edit");
        json request = freshPoint();
        request["cmd"] = "click";
        request["modifiers"] = c.modifiers;
        ASSERT_EQ(helper(request)["ok"], true);
        const std::vector<json> events =
            eventsOf(probe("events"), {"press", "release", "keydown", "keyup"});
        std::vector<int> downs;
        std::vector<int> ups;
        std::vector<std::string> order;
        for (const json& e : events) {
            order.push_back(e["event"]);
            if (e["event"] == "keydown") downs.push_back(e["key"]);
            if (e["event"] == "keyup") ups.push_back(e["key"]);
        }
        EXPECT_EQ(downs, c.keys);
        EXPECT_EQ(ups, std::vector<int>(c.keys.rbegin(), c.keys.rend()));
        // Every key down before the press, every key up after the release.
        std::vector<std::string> expected(c.keys.size(), "keydown");
        expected.push_back("press");
        expected.push_back("release");
        expected.insert(expected.end(), c.keys.size(), "keyup");
        EXPECT_EQ(order, expected);
    }
}

// A helper ended in the middle of a modified drag lets go of the modifier and the button: on
// Ctrl+C (which Wine makes of SIGINT, as a console does of the keys) and at the end of its
// input, after finishing the drag. Whenever the end comes, every key and button that went down
// has come up by the time the helper is gone.
TEST_F(WineEvents, NothingStaysDownWhenTheHelperEnds) {
    for (const bool interrupted : {true, false}) {
        SCOPED_TRACE(interrupted ? "Ctrl+C" : "end of input");
        support::WineChild ending(support::windowsBuild("input-helper.exe"));
        ASSERT_EQ(ending.ask(R"({"id":1,"cmd":"ping"})", 60000)["ok"], true);
        focus("edit");
        const json from = freshPoint();
        json request{{"id", 2},
                     {"cmd", "drag"},
                     {"x", from["x"]},
                     {"y", from["y"]},
                     {"x2", from["x"]},
                     {"y2", from["y"].get<int>() - 40},
                     {"modifiers", "shift"}};
        ending.process().writeLine(request.dump());
        // Into the drag: the modifier has gone down.
        std::vector<json> seen;
        const auto pressed = [&] {
            for (const json& e : probe("events")) seen.push_back(e);
            return !eventsOf(seen, {"keydown"}).empty();
        };
        ASSERT_TRUE(support::waitUntil(pressed));
        if (interrupted) {
            ending.process().kill(SIGINT);
        } else {
            ending.process().finish();
        }
        for (const json& e : probe("events")) seen.push_back(e);
        int keys = 0;
        int buttons = 0;
        for (const json& e : eventsOf(seen, {"keydown", "keyup", "press", "release"})) {
            if (e["event"] == "keydown") ++keys;
            if (e["event"] == "keyup") --keys;
            if (e["event"] == "press") ++buttons;
            if (e["event"] == "release") --buttons;
        }
        EXPECT_EQ(keys, 0);
        EXPECT_EQ(buttons, 0);
    }
}

TEST_F(WineEvents, ScreensAndPointerAreInThePixelsOfTheEvents) {
    const json screens = helper({{"cmd", "screens"}});
    ASSERT_EQ(screens["ok"], true) << screens.dump();
    // The private X server's one screen.
    EXPECT_EQ(screens["screens"], json::parse(R"([{"x":0,"y":0,"width":1280,"height":1024,
                                                   "scale":1,"primary":true}])"))
        << screens.dump();
    for (const auto& [x, y] : {std::pair{0, 0}, {333, 444}, {1279, 1023}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        ASSERT_EQ(helper({{"cmd", "move"}, {"x", x}, {"y", y}})["ok"], true);
        const json pointer = helper({{"cmd", "pointer"}});
        EXPECT_EQ(pointer["x"], x) << pointer.dump();
        EXPECT_EQ(pointer["y"], y) << pointer.dump();
    }
}

TEST_F(WineEvents, MovePutsThePointerOnThePixel) {
    focus("edit");
    json request = freshPoint();
    request["cmd"] = "move";
    ASSERT_EQ(helper(request)["ok"], true);
    const std::vector<json> moves = eventsOf(probe("events"), {"move"});
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back()["x"], request["x"]);
    EXPECT_EQ(moves.back()["y"], request["y"]);
    EXPECT_EQ(moves.back()["left"], false);
}

TEST_F(WineEvents, DragHoldsTheLeftButtonFromStartToEnd) {
    focus("edit");
    const json from = freshPoint();
    const json to = freshPoint();
    json request{{"cmd", "drag"},
                 {"x", from["x"]},
                 {"y", from["y"]},
                 {"x2", to["x"]},
                 {"y2", to["y"].get<int>() - 40}};
    ASSERT_EQ(helper(request)["ok"], true);
    const std::vector<json> events = eventsOf(probe("events"), {"press", "move", "release"});
    ASSERT_GE(events.size(), 3u);
    // What moves before the press is the pointer going to the start.
    auto press = std::find_if(events.begin(), events.end(),
                              [](const json& e) { return e["event"] == "press"; });
    ASSERT_NE(press, events.end());
    EXPECT_EQ((*press)["x"], request["x"]);
    EXPECT_EQ((*press)["y"], request["y"]);
    EXPECT_EQ((*press)["button"], "left");
    // The system may follow the release with a move to where the pointer already is.
    auto release =
        std::find_if(press, events.end(), [](const json& e) { return e["event"] == "release"; });
    ASSERT_NE(release, events.end());
    EXPECT_EQ((*release)["x"], request["x2"]);
    EXPECT_EQ((*release)["y"], request["y2"]);
    int heldMoves = 0;
    for (auto event = press + 1; event != release; ++event) {
        EXPECT_EQ((*event)["event"], "move");
        EXPECT_EQ((*event)["left"], true);
        ++heldMoves;
    }
    for (auto event = release + 1; event != events.end(); ++event) {
        EXPECT_EQ((*event)["event"], "move");
        EXPECT_EQ((*event)["left"], false);
    }
    EXPECT_GE(heldMoves, 10);
}

TEST_F(WineEvents, ScrollTurnsBothWheelsByLines) {
    // Positive "dy" turns the wheel away from the user (up); positive "dx" scrolls left, which on
    // Windows is the horizontal wheel tilted to negative values.
    struct Case {
        int dx, dy;
        std::vector<std::pair<std::string, int>> wheels;
    };
    const Case cases[] = {
        {0, 3, {{"wheel", 360}}},
        {0, -1, {{"wheel", -120}}},
        {2, 0, {{"hwheel", -240}}},
        {-4, 0, {{"hwheel", 480}}},
        {1, -2, {{"wheel", -240}, {"hwheel", -120}}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        focus("edit");
        json request = place("edit");
        request["cmd"] = "scroll";
        request["dx"] = c.dx;
        request["dy"] = c.dy;
        ASSERT_EQ(helper(request)["ok"], true);
        std::vector<std::pair<std::string, int>> wheels;
        for (const json& e : eventsOf(probe("events"), {"wheel", "hwheel"}))
            wheels.emplace_back(e["event"], e["delta"]);
        EXPECT_EQ(wheels, c.wheels);
    }
}

TEST_F(WineEvents, KeyCombinationPressesModifiersAroundTheKey) {
    struct Case {
        const char* keys;
        // Each key event as "down"/"up", the virtual key, and the modifiers held at it.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"ctrl+shift+a",
         {"down 17 ctrl", "down 16 ctrl,shift", "down 65 ctrl,shift", "up 65 ctrl,shift",
          "up 16 ctrl", "up 17 "}},
        {"alt+x", {"down 18 alt", "down 88 alt", "up 88 alt", "up 18 "}},
        {"shift+left",
         {"down 16 shift", "down 37 shift extended", "up 37 shift extended", "up 16 "}},
        {"f5", {"down 116 ", "up 116 "}},
        {"return", {"down 13 ", "up 13 "}},
        {"ctrl+=", {"down 17 ctrl", "down 187 ctrl", "up 187 ctrl", "up 17 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        focus("edit");
        ASSERT_EQ(helper({{"cmd", "key"}, {"keys", c.keys}})["ok"], true);
        std::vector<std::string> got;
        for (const json& e : eventsOf(probe("events"), {"keydown", "keyup"})) {
            std::string held;
            for (const json& m : e["modifiers"])
                held += (held.empty() ? "" : ",") + m.get<std::string>();
            got.push_back(std::string(e["event"] == "keydown" ? "down " : "up ") +
                          std::to_string(e["key"].get<int>()) + " " + held +
                          (e["extended"] == true ? " extended" : ""));
        }
        EXPECT_EQ(got, c.expected);
    }
}

}  // namespace

}  // namespace windows_tests
