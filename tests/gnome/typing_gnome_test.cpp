// Text typed into GTK, Qt and browser windows on GNOME Shell arrives exactly, whatever the keyboard
// layout holds: through the helper's own engine on the shell's IBus. The user's engine is the same
// afterwards, also after the helper was killed in the middle of a text, once the next helper has
// started.
#include <thread>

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
        const auto pageText = [&] {
            perform(*helper, {{"cmd", "key"}, {"keys", "f9"}});
            return askProbe(*probe, "text");
        };
        pageText();
        helper->writeLine(json{{"id", 2}, {"cmd", "type"}, {"text", cjk}}.dump());
        for (int stall = 0; stall < 2; ++stall) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            session_->stallShell(std::chrono::milliseconds(60));
        }
        EXPECT_EQ(helper->readLine(), R"({"id":2,"ok":true})") << browser;
        EXPECT_EQ(pageText(), cjk) << browser;
        EXPECT_EQ(helper->finish(), 0);
    }
}

TEST_F(TypingGnomeTest, TheNextHelperGivesBackTheEngineAKilledOneTook) {
    expectTheNextHelperGivesBackTheEngineAKilledOneTook();
}

}  // namespace
