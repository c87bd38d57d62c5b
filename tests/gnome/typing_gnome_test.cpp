// Text typed into GTK, Qt and browser windows on GNOME Shell arrives exactly, whatever the keyboard
// layout holds: through the helper's own engine on the shell's IBus. The user's engine is the same
// afterwards, also after the helper was killed in the middle of a text, once the next helper has
// started.
#include <string>
#include <thread>
#include <vector>

#include "gnome_fixture.h"
#include "typing_texts.h"

namespace {

using nlohmann::json;

using support::distinctCjk;

class TypingGnomeTest : public GnomeTest {};

TEST_F(TypingGnomeTest, GtkAndQtWindowsReceiveExactlyTheTextAndTheEngineStays) {
    expectTextArrivesExactlyIn({GTK3_PROBE, GTK4_PROBE, QT_PROBE});
}

// The browsers on Wayland: Firefox through GTK's text input, Chromium through its own.
TEST_F(TypingGnomeTest, BrowsersReceiveExactlyTheText) { expectBrowsersReceiveExactlyTheText(); }

// mutter hands a commit to the window at once but the event that makes the window apply it only
// once the shell is idle, and a window keeps one commit until then: commits that queue up while
// the shell is held must all arrive, none in another's place.
TEST_F(TypingGnomeTest, CommitsThatQueueWhileTheShellIsBusyAllArrive) {
    auto probe = startProbe("org.example.Probe");
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*helper, *probe));
    const std::string cjk = distinctCjk();
    helper->writeLine(json{{"id", 2}, {"cmd", "type"}, {"text", cjk}}.dump());
    // Twice inside the text's 150 ms of pauses, each time for several of its chunks.
    for (int stall = 0; stall < 2; ++stall) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        session_->stallShell(std::chrono::milliseconds(60));
    }
    EXPECT_EQ(helper->readLine(), R"({"id":2,"ok":true})");
    EXPECT_EQ(askProbe(*probe, "text"), cjk);
    EXPECT_EQ(helper->finish(), 0);
}

// The same in the browsers, which tell the engine otherwise that a commit landed: Chromium moves
// its cursor at once and tells its text only with its next frame, Firefox tells its text late.
TEST_F(TypingGnomeTest, CommitsThatQueueWhileTheShellIsBusyAllArriveInTheBrowsers) {
    const std::string cjk = distinctCjk();
    for (const char* browser : {"chromium", "firefox-esr"}) {
        auto probe = startProbe(browser, false, BROWSER_PROBE);
        auto helper = startHelper();
        ASSERT_TRUE(focusProbe(*helper, *probe, false)) << browser;
        pageText(*helper, *probe);
        helper->writeLine(json{{"id", 2}, {"cmd", "type"}, {"text", cjk}}.dump());
        for (int stall = 0; stall < 2; ++stall) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            session_->stallShell(std::chrono::milliseconds(60));
        }
        EXPECT_EQ(helper->readLine(), R"({"id":2,"ok":true})") << browser;
        EXPECT_EQ(pageText(*helper, *probe), cjk) << browser;
        EXPECT_EQ(helper->finish(), 0);
    }
}

// Two parent applications, each with its own helper, typing into one window: each commits through
// its own engine, takes the place from the other when it must, and the user's engine is the one
// that comes back after both, whoever gave it back last.
TEST_F(TypingGnomeTest, TwoHelpersTypeInTurnsAndTheUsersEngineComesBack) {
    const std::string userEngine = session_->ibusEngine();
    ASSERT_EQ(userEngine, "xkb:us::eng");
    auto probe = startProbe("org.example.Probe");
    auto first = startHelper();
    auto second = startHelper();
    ASSERT_TRUE(focusProbe(*first, *probe));
    const std::vector<std::string> texts = {"после", "日本語", "Ελληνικά", "😀 smile", "ümlaut"};
    // Interleaved, each text inside the other's idle time, so that both stand in at once; then
    // with pauses in which each gives back; then one helper's texts after the other's.
    for (const int pause : {0, 60}) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            support::ChildProcess& helper = i % 2 ? *second : *first;
            perform(helper, {{"cmd", "type"}, {"text", texts[i]}});
            EXPECT_EQ(askProbe(*probe, "text"), texts[i]) << i << " pause " << pause;
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }
    }
    for (support::ChildProcess* helper : {first.get(), second.get()}) {
        for (const std::string& text : texts) {
            perform(*helper, {{"cmd", "type"}, {"text", text}});
            EXPECT_EQ(askProbe(*probe, "text"), text);
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(session_->ibusEngine(), userEngine);

    // The second helper's text in the middle of the first's, in its pauses: both arrive whole,
    // the second's between two of the first's chunks.
    const std::string cjk = distinctCjk();
    first->writeLine(json{{"id", 2}, {"cmd", "type"}, {"text", cjk}}.dump());
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    perform(*second, {{"cmd", "type"}, {"text", "после"}});
    EXPECT_EQ(first->readLine(), R"({"id":2,"ok":true})");
    const std::string arrived = askProbe(*probe, "text");
    const std::size_t middle = arrived.find("после");
    ASSERT_NE(middle, std::string::npos) << arrived;
    EXPECT_EQ(std::string(arrived).erase(middle, std::string("после").size()), cjk);

    // The first ends while the second may stand in; the second gives the user's engine back.
    perform(*second, {{"cmd", "type"}, {"text", "日本語"}});
    EXPECT_EQ(first->finish(), 0);
    // The seat's only keyboard went with the first helper's session, and the window its focus.
    ASSERT_TRUE(focusProbe(*second, *probe));
    perform(*second, {{"cmd", "type"}, {"text", "после"}});
    EXPECT_EQ(askProbe(*probe, "text"), "日本語после");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(session_->ibusEngine(), userEngine);
    EXPECT_EQ(second->finish(), 0);
    EXPECT_EQ(session_->ibusEngine(), userEngine);
}

TEST_F(TypingGnomeTest, TheNextHelperGivesBackTheEngineAKilledOneTook) {
    expectTheNextHelperGivesBackTheEngineAKilledOneTook();
}

}  // namespace
