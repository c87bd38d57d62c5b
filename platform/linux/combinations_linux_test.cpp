// Key combinations as the Linux layer hands them to a display server: the modifiers the flags
// name, in the order their keys go down, and each key-up letting go of exactly what its key-down
// pressed. A recording server stands in for X11 and Wayland.
#include "platform/linux/combinations_linux.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::linuxos {
namespace {

constexpr uint16_t keyA = 0;    // 'a' on the US layout
constexpr uint16_t keyS = 1;    // 's': the recording server has no key for it
constexpr uint16_t keyFn = 63;  // no keysym at all

std::string modifierName(display::Modifier modifier) {
    switch (modifier) {
        case display::Modifier::super:
            return "super";
        case display::Modifier::control:
            return "control";
        case display::Modifier::alt:
            return "alt";
        case display::Modifier::shift:
            return "shift";
    }
    return "?";
}

// Numbers each press, names its keysym and modifiers, and records each release by that number.
class RecordingServer final : public display::DisplayServer {
public:
    std::vector<std::string> log;

    std::string_view name() const override { return "recording"; }
    EventSource* openEventSource() override { return nullptr; }
    void movePointer(EventSource&, Point, bool) override {}
    void postButton(EventSource&, MouseButton, bool, Point, int64_t) override {}
    void scrollLines(EventSource&, int32_t, int32_t) override {}
    std::optional<display::PressedKeys> pressKeys(
        EventSource& source, uint32_t keysym,
        std::span<const display::Modifier> modifiers) override {
        std::string line = "press " + sourceName(source) + " ";
        line += keysym ? std::string(1, static_cast<char>(keysym)) : std::string("(none)");
        for (const display::Modifier modifier : modifiers) line += "+" + modifierName(modifier);
        if (keysym == 's' || keysym == 0) {
            log.push_back(line + ": no key");
            return std::nullopt;
        }
        ++presses;
        log.push_back(line + " #" + std::to_string(presses));
        return display::PressedKeys{presses, {}, 0};
    }
    void releaseKeys(EventSource& source, const display::PressedKeys& keys) override {
        log.push_back("release " + sourceName(source) + " #" + std::to_string(keys.key));
    }
    void typeUnits(EventSource&, std::u16string_view) override {}
    std::optional<posix::MonotonicClock::time_point> takePostStarted() override { return {}; }
    bool deliverPosted() override { return true; }
    std::vector<Screen> screens() override { return {}; }
    std::optional<Point> pointerLocation() override { return {}; }
    std::vector<freedesktop::AppSnapshot> runningApps() override { return {}; }
    void activate(const freedesktop::AppSnapshot&) override {}
    bool isProcessTrusted() override { return true; }
    display::ActiveOwner activeWindowOwner() override { return {}; }
    std::optional<std::optional<int32_t>> windowOwnerAt(float, float) override { return {}; }

    EventSource first, second;

private:
    std::string sourceName(const EventSource& source) const {
        return &source == &first ? "1" : "2";
    }
    uint32_t presses = 0;
};

struct Step {
    bool down;
    uint16_t keyCode;
    uint64_t flags = 0;
    bool secondSource = false;
};

TEST(Combinations, EachKeyUpLetsGoOfWhatItsKeyDownPressed) {
    using namespace eventFlag;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"every flag, in the order the keys go down; Fn has no key",
         {{true, keyA, shift | secondaryFn | alternate | command | control}, {false, keyA}},
         {"press 1 a+super+control+alt+shift #1", "release 1 #1"}},
        {"no flags", {{true, keyA}, {false, keyA}}, {"press 1 a #1", "release 1 #1"}},
        {"the same key pressed twice: the latest press goes first",
         {{true, keyA, shift}, {true, keyA, control}, {false, keyA}, {false, keyA}, {false, keyA}},
         {"press 1 a+shift #1", "press 1 a+control #2", "release 1 #2", "release 1 #1"}},
        {"a key the server could not press leaves nothing to release",
         {{true, keyS, command}, {false, keyS}, {true, keyFn}, {false, keyFn}},
         {"press 1 s+super: no key", "press 1 (none): no key"}},
        {"a key-up with no key-down sends nothing", {{false, keyA}}, {}},
        {"interleaved keys",
         {{true, keyA}, {true, keyS}, {true, 2}, {false, keyA}, {false, 2}},
         {"press 1 a #1", "press 1 s: no key", "press 1 d #2", "release 1 #1", "release 1 #2"}},
        {"each source keeps its own",
         {{true, keyA, 0, false},
          {true, keyA, shift, true},
          {false, keyA, 0, false},
          {false, keyA, 0, true}},
         {"press 1 a #1", "press 2 a+shift #2", "release 1 #1", "release 2 #2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingServer server;
        for (const Step& step : c.steps) {
            EventSource& source = step.secondSource ? server.second : server.first;
            if (step.down) {
                pressCombination(server, source, step.keyCode, step.flags);
            } else {
                releaseCombination(server, source, step.keyCode);
            }
        }
        EXPECT_EQ(server.log, c.want);
    }
}

}  // namespace
}  // namespace platform::linuxos
