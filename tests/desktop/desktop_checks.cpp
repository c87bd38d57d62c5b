// The test bodies every desktop runs alike; each desktop's test file names them and keeps what
// only it does.
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "desktop_fixture.h"
#include "scratch_folder.h"
#include "typing_texts.h"
#include "wait_until.h"

using nlohmann::json;
using probe_events::arrival;
using probe_events::isModifierKey;
using probe_events::only;
using support::distinctCjk;

// Checks the helper's answers about applications, permission and secure focus against one probe
// window. The probe's name comes from a desktop entry written here, so the expected answers do not
// depend on what is installed. A failed ASSERT leaves only this function, not the test that called
// it.
void DesktopTest::expectApplicationsTrustAndSecureFocus() {
    support::ScratchFolder data;
    std::filesystem::create_directories(data / "applications");
    // The stream is a temporary that closes at the end of the statement, so the entry is complete
    // on disk before the helper starts.
    std::ofstream(data / "applications/org.example.First.desktop")
        << "[Desktop Entry]\nType=Application\nName=First Probe\nExec=/bin/true\n";
    auto probe = startProbe("org.example.First", true, GTK3_PROBE);
    support::EnvironmentChanges environment = clientEnvironment();
    environment["XDG_DATA_HOME"] = data.path().string();
    // This folder is never created, which keeps the system's own desktop entries out of the
    // lookup.
    environment["XDG_DATA_DIRS"] = (data / "none").string();
    auto helper =
        std::make_unique<support::ChildProcess>(std::vector<std::string>{HELPER_PATH}, environment);
    ASSERT_TRUE(focusProbe(*helper, *probe, true));

    EXPECT_EQ(ask(*helper, {{"cmd", "perms"}}), (json{{"ok", true}, {"accessibility", true}}));
    EXPECT_EQ(ask(*helper, {{"cmd", "promptAccessibility"}}),
              (json{{"ok", true}, {"accessibility", true}}));

    const json app = {{"name", "First Probe"},
                      {"bundleId", "org.example.First"},
                      {"pid", probe->pid()},
                      {"active", true}};
    // The window becomes active on the bus shortly after it does on the screen.
    json frontmost;
    // The answer is kept outside the lambda so that a failure can print the last one received.
    EXPECT_TRUE(support::waitUntil([&] {
        frontmost = ask(*helper, {{"cmd", "frontmost"}});
        return frontmost == json{{"ok", true}, {"app", app}};
    })) << frontmost.dump();
    const json apps = ask(*helper, {{"cmd", "apps"}})["apps"];
    ASSERT_TRUE(apps.is_array());
    EXPECT_NE(std::find(apps.begin(), apps.end(), app), apps.end()) << apps.dump();

    // Both answers are wanted, so a helper that always says the same fails one of the two rounds.
    for (const auto& [field, secure] : {std::pair{"password", true}, {"view", false}}) {
        ASSERT_EQ(askProbe(*probe, std::string("focus ") + field), "ok");
        EXPECT_EQ(ask(*helper, {{"cmd", "secureFocus"}}), (json{{"ok", true}, {"secure", secure}}))
            << field;
    }
    EXPECT_EQ(helper->finish(), 0);
}

// Types every sample text and then 300 distinct CJK characters into each program, and compares
// what arrived. One probe serves two helpers in turn, so the second run also shows that the first
// left the desktop usable.
void DesktopTest::expectTextArrivesExactlyIn(std::initializer_list<const char*> programs) {
    const std::string userEngine = ibusEngine();
    // The later checks compare with this engine, so one left over from an earlier test must stop
    // the test here and not pass as the user's.
    ASSERT_EQ(userEngine, "xkb:us::eng");
    const std::string cjk = distinctCjk();
    for (const char* program : programs) {
        auto probe = startProbe("org.example.Probe", false, program);
        for (int run = 0; run < 2; ++run) {
            auto helper = startHelper();
            // The comparison goes through std::string because two char pointers would compare by
            // address.
            ASSERT_TRUE(focusProbe(*helper, *probe, program == std::string(GTK3_PROBE))) << program;
            for (const support::TypingText& t : support::typingTexts) {
                perform(*helper, {{"cmd", "type"}, {"text", t.text}});
                // The answer must equal this text alone, so anything left from the text before it
                // counts as a failure.
                EXPECT_EQ(askProbe(*probe, "text"), t.text)
                    << t.name << " run " << run << " " << program;
            }
            perform(*helper, {{"cmd", "type"}, {"text", cjk}});
            EXPECT_EQ(askProbe(*probe, "text"), cjk) << "300 distinct, run " << run << program;
            // The engine is the user's between texts, and after the helper.
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            EXPECT_EQ(ibusEngine(), userEngine) << "run " << run;
            EXPECT_EQ(helper->finish(), 0);
            EXPECT_EQ(ibusEngine(), userEngine) << "after run " << run;
        }
    }
}

// The page answers its text at an F9 that comes after what was typed.
void DesktopTest::expectBrowsersReceiveExactlyTheText() {
    // The engine is read and not assumed: this check only asks that each helper leaves it as it
    // was at the start.
    const std::string userEngine = ibusEngine();
    const std::string cjk = distinctCjk();
    for (const char* browser : {"firefox-esr", "chromium"}) {
        auto probe = startProbe(browser, false, BROWSER_PROBE);
        auto helper = startHelper();
        ASSERT_TRUE(focusProbe(*helper, *probe, false)) << browser;
        // Read once before any typing and not compared; the readings that count come after each
        // text.
        pageText(*helper, *probe);
        for (const support::TypingText& t : support::typingTexts) {
            perform(*helper, {{"cmd", "type"}, {"text", t.text}});
            EXPECT_EQ(pageText(*helper, *probe), t.text) << t.name << " " << browser;
        }
        perform(*helper, {{"cmd", "type"}, {"text", cjk}});
        EXPECT_EQ(pageText(*helper, *probe), cjk) << "300 distinct " << browser;
        EXPECT_EQ(helper->finish(), 0);
        EXPECT_EQ(ibusEngine(), userEngine) << browser;
        // The probe ends its browser before the next one starts.
        EXPECT_EQ(probe->finish(), 0) << browser;
    }
}

// Kills a helper in the middle of a text that needs its own input engine, then checks that the
// next helper restores the user's engine and can type.
void DesktopTest::expectTheNextHelperGivesBackTheEngineAKilledOneTook() {
    const std::string userEngine = ibusEngine();
    ASSERT_EQ(userEngine, "xkb:us::eng");
    auto probe = startProbe("org.example.Probe", false, GTK3_PROBE);
    {
        // The inner scope destroys the killed helper's object before the next helper is started.
        auto helper = startHelper();
        ASSERT_TRUE(focusProbe(*helper, *probe, true));
        // Written as a bare line, without taking a reply, so that the kill below comes while the
        // text is still being typed.
        helper->writeLine(json{{"id", 2}, {"cmd", "type"}, {"text", distinctCjk()}}.dump());
        // Inside the text's 150 ms of pauses.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        // SIGKILL cannot be caught, so this helper has no chance to give the engine back itself.
        const int status = helper->kill(SIGKILL);
        // Fails if the helper had already exited by itself, in which case the test would have
        // shown nothing.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    // The daemon drops the engine with the killed helper's component; the next helper's start
    // gives it back from the record.
    auto helper = startHelper();
    // Checked before any command is sent: the start alone has to restore the engine.
    EXPECT_EQ(ibusEngine(), userEngine);
    ASSERT_TRUE(focusAfterAKilledHelper(*helper, *probe));
    // The answer is dropped, as it may hold the part of the killed helper's text that did arrive;
    // the next answer must hold only the new word.
    askProbe(*probe, "text");
    perform(*helper, {{"cmd", "type"}, {"text", "после"}});
    EXPECT_EQ(askProbe(*probe, "text"), "после");
    EXPECT_EQ(helper->finish(), 0);
    EXPECT_EQ(ibusEngine(), userEngine);
}

// Sends each move and checks its arrival before the next, so that one move's event cannot stand in
// for another's. The expected position is given apart from the requested one, as the two may
// differ.
void DesktopTest::expectMovesArrive(support::ChildProcess& helper, support::ChildProcess& probe,
                                    std::initializer_list<Move> moves) {
    for (const Move& m : moves) {
        perform(helper, request("move", m.x, m.y));
        EXPECT_EQ(arrival(askProbe(probe, "events")), (json{m.arrivedX, m.arrivedY}))
            << m.x << "," << m.y;
    }
}

// Checks the press events of single, double and triple clicks and of the three buttons. A press
// lists its button (1 left, 2 middle, 3 right), its click count and its position. GTK 3 reports a
// double or triple click as an extra event after the ordinary press, so two clicks give the counts
// 1, 1, 2 and three give 1, 1, 2, 1, 3.
void DesktopTest::expectClicksCounted(support::ChildProcess& helper, support::ChildProcess& probe) {
    // Each click at a point of its own, far enough from the last for GTK to count afresh.
    const struct {
        int count;
        const char* button;
        json presses;
    } clicks[] = {
        {1, "left", {{"press", 1, 1, 40.0, 40.0}}},
        {2,
         "left",
         {{"press", 1, 1, 100.0, 40.0},
          {"press", 1, 1, 100.0, 40.0},
          {"press", 1, 2, 100.0, 40.0}}},
        {3,
         "left",
         {{"press", 1, 1, 160.0, 40.0},
          {"press", 1, 1, 160.0, 40.0},
          {"press", 1, 2, 160.0, 40.0},
          {"press", 1, 1, 160.0, 40.0},
          {"press", 1, 3, 160.0, 40.0}}},
        {1, "right", {{"press", 3, 1, 220.0, 40.0}}},
        {1, "middle", {{"press", 2, 1, 280.0, 40.0}}},
    };
    // Must keep step with the positions in the table: 40, 100, 160, 220 and 280.
    double x = 40;
    for (const auto& c : clicks) {
        perform(helper, request("click", x, 40, {{"count", c.count}, {"button", c.button}}));
        const json events = askProbe(probe, "events");
        EXPECT_EQ(only(events, "press"), c.presses) << c.count << " " << c.button;
        // The extra double and triple press events have no release of their own, so releases equal
        // the clicks asked for.
        EXPECT_EQ(only(events, "release").size(), std::size_t(c.count)) << c.count;
        x += 60;
    }
}

// Drags from (100, 100) to (280, 200) in the probe's window and checks the press, the path and the
// release. The probe must report more than `steps` motions.
void DesktopTest::expectDragArrives(support::ChildProcess& helper, support::ChildProcess& probe,
                                    std::size_t steps) {
    json drag = at(100, 100);
    drag["cmd"] = "drag";
    // The command takes screen positions, so the window's origin is added; the probe reports the
    // same point as 280, 200.
    drag["x2"] = originX_ + 280;
    drag["y2"] = originY_ + 200;
    perform(helper, drag);
    const json events = askProbe(probe, "events");
    // Indexing an empty array below would be undefined, so the test stops here when no press
    // arrived.
    ASSERT_FALSE(only(events, "press").empty());
    EXPECT_EQ(only(events, "press")[0], (json{"press", 1, 1, 100.0, 100.0}));
    ASSERT_GT(only(events, "motion").size(), steps);
    // The last motion must be exactly the end point, so that the button is not released short of
    // it.
    EXPECT_EQ(only(events, "motion").back(), (json{"motion", 280.0, 200.0}));
    EXPECT_EQ(only(events, "release"), (json{{"release", 1, 280.0, 200.0}}));
}

// Interrupts a drag with SIGTERM and checks that the button does not stay pressed. The helper has
// ended afterwards, so the caller cannot send it more commands.
void DesktopTest::expectASignalMidDragReleasesTheButton(support::ChildProcess& helper,
                                                        support::ChildProcess& probe) {
    json drag = at(100, 100);
    drag["cmd"] = "drag";
    drag["id"] = 2;
    drag["x2"] = originX_ + 280;
    drag["y2"] = originY_ + 200;
    helper.writeLine(drag.dump());
    // Past the press, inside the 240 ms of steps.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const int status = helper.kill(SIGTERM);
    // The helper must die of the signal itself: if it catches SIGTERM to release the button, it
    // still may not turn that into an ordinary exit.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    const json events = askProbe(probe, "events");
    // One press shows that the signal came after the drag had begun, without which the release
    // would prove nothing.
    EXPECT_EQ(only(events, "press").size(), 1u) << events.dump();
    EXPECT_EQ(only(events, "release").size(), 1u) << events.dump();
}

// Expects exactly one screen, 1280 by 800 at scale 1, and reads the pointer back at the very
// position it was moved to.
void DesktopTest::expectTheScreenAndThePointerWhereItWasPut() {
    auto helper = startHelper();
    EXPECT_EQ(ask(*helper, {{"cmd", "screens"}})["screens"],
              json::array({json{{"x", 0},
                                {"y", 0},
                                {"width", 1280},
                                {"height", 800},
                                {"scale", 1},
                                {"primary", true}}}));
    perform(*helper, {{"cmd", "move"}, {"x", 321}, {"y", 123}});
    EXPECT_EQ(ask(*helper, {{"cmd", "pointer"}}), (json{{"ok", true}, {"x", 321}, {"y", 123}}));
    EXPECT_EQ(helper->finish(), 0);
}

// Key combinations for a US layout, each with the one key event it should cause: the key's name
// and the modifiers held. Shift shows in the name too, so "shift+=" arrives as "plus" and
// "ctrl+shift+t" as "T", while "fn" leaves no trace in the event.
const std::vector<DesktopTest::KeyCase>& DesktopTest::usCombinations() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<KeyCase> cases{
        {"ctrl+shift+t", {"key", "T", {"shift", "ctrl"}}},
        {"ctrl+a", {"key", "a", {"ctrl"}}},
        {"alt+fn+;", {"key", "semicolon", {"alt"}}},
        {"shift+=", {"key", "plus", {"shift"}}},
        {"return", {"key", "Return", json::array()}},
        {"forwarddelete", {"key", "Delete", json::array()}},
        {"f12", {"key", "F12", json::array()}},
        {"left", {"key", "Left", json::array()}},
    };
    return cases;
}

// Presses each combination and checks that it causes its one key event and no other.
void DesktopTest::expectKeys(support::ChildProcess& helper, support::ChildProcess& probe,
                             const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
        perform(helper, {{"cmd", "key"}, {"keys", c.keys}});
        json keys = only(askProbe(probe, "events"), "key");
        // The modifiers' own key events are taken out first: for "ctrl+shift+t" those of Control
        // and Shift go and the "T" remains. A repeated or stray key would still show in the
        // comparison.
        keys.erase(std::remove_if(keys.begin(), keys.end(), isModifierKey), keys.end());
        EXPECT_EQ(keys, json::array({c.key})) << c.keys;
    }
}
