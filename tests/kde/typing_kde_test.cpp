// Text typed into GTK and Qt windows on KWin arrives exactly, whatever the keyboard layout holds:
// through the helper's own engine on the session's IBus, which reaches a GTK window through KWin's
// input method (ibus-wayland) and its text input, and a Qt window through Qt's own IBus input
// context. The user's engine is the same afterwards, also after the helper was killed in the
// middle of a text, once the next helper has started.
#include <csignal>
#include <thread>

#include "kde_fixture.h"
#include "typing_texts.h"

namespace {

using nlohmann::json;

using support::distinctCjk;

class TypingKdeTest : public KdeTest {};

TEST_F(TypingKdeTest, GtkAndQtWindowsReceiveExactlyTheTextAndTheEngineStays) {
    const std::string userEngine = session_->ibusEngine();
    ASSERT_EQ(userEngine, "xkb:us::eng");
    const std::string cjk = distinctCjk();
    for (const char* program : {GTK3_PROBE, QT_PROBE}) {
        auto probe = startProbe("org.example.Probe", false, program);
        for (int run = 0; run < 2; ++run) {
            auto helper = startHelper();
            ASSERT_TRUE(focusProbe(*probe)) << program;
            for (const support::TypingText& t : support::typingTexts) {
                perform(*helper, {{"cmd", "type"}, {"text", t.text}});
                EXPECT_EQ(askProbe(*probe, "text"), t.text)
                    << t.name << " run " << run << " " << program;
            }
            perform(*helper, {{"cmd", "type"}, {"text", cjk}});
            EXPECT_EQ(askProbe(*probe, "text"), cjk) << "300 distinct, run " << run << program;
            // The engine is the user's between texts, and after the helper.
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            EXPECT_EQ(session_->ibusEngine(), userEngine) << "run " << run;
            EXPECT_EQ(helper->finish(), 0);
            EXPECT_EQ(session_->ibusEngine(), userEngine) << "after run " << run;
        }
    }
}

// The browsers on Wayland: Firefox through GTK's text input, Chromium through its own, both
// reaching IBus through KWin's input method. The page answers its text at an F9 that comes after
// what was typed.
TEST_F(TypingKdeTest, BrowsersReceiveExactlyTheText) {
    const std::string userEngine = session_->ibusEngine();
    const std::string cjk = distinctCjk();
    for (const char* browser : {"firefox-esr", "chromium"}) {
        auto probe = startProbe(browser, false, BROWSER_PROBE);
        auto helper = startHelper();
        ASSERT_TRUE(focusProbe(*probe)) << browser;
        const auto pageText = [&] {
            perform(*helper, {{"cmd", "key"}, {"keys", "f9"}});
            return askProbe(*probe, "text");
        };
        pageText();
        for (const support::TypingText& t : support::typingTexts) {
            perform(*helper, {{"cmd", "type"}, {"text", t.text}});
            EXPECT_EQ(pageText(), t.text) << t.name << " " << browser;
        }
        perform(*helper, {{"cmd", "type"}, {"text", cjk}});
        EXPECT_EQ(pageText(), cjk) << "300 distinct " << browser;
        EXPECT_EQ(helper->finish(), 0);
        EXPECT_EQ(session_->ibusEngine(), userEngine) << browser;
    }
}

TEST_F(TypingKdeTest, TheNextHelperGivesBackTheEngineAKilledOneTook) {
    const std::string userEngine = session_->ibusEngine();
    ASSERT_EQ(userEngine, "xkb:us::eng");
    auto probe = startProbe("org.example.Probe", false, GTK3_PROBE);
    {
        auto helper = startHelper();
        ASSERT_TRUE(focusProbe(*probe));
        helper->writeLine(json{{"id", 2}, {"cmd", "type"}, {"text", distinctCjk()}}.dump());
        // Inside the text's 150 ms of pauses.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        const int status = helper->kill(SIGKILL);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    // The daemon drops the engine with the killed helper's component; the next helper's start
    // gives it back from the record.
    auto helper = startHelper();
    EXPECT_EQ(session_->ibusEngine(), userEngine);
    askProbe(*probe, "text");
    perform(*helper, {{"cmd", "type"}, {"text", "после"}});
    EXPECT_EQ(askProbe(*probe, "text"), "после");
    EXPECT_EQ(helper->finish(), 0);
    EXPECT_EQ(session_->ibusEngine(), userEngine);
}

// Without IBus as KWin's input method a GTK window's text input reaches no IBus context: what the
// layout has still arrives as keys, and a text with more answers that it could not be typed
// rather than success for characters that went nowhere.
class NoInputMethodKdeTest : public KdeTest {
protected:
    support::KdeSession::Options sessionOptions() const override { return {true, "us", false}; }
};

TEST_F(NoInputMethodKdeTest, TextOutsideTheLayoutIsReportedLost) {
    auto probe = startProbe("org.example.Probe", false, GTK3_PROBE);
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*probe));
    perform(*helper, {{"cmd", "type"}, {"text", "Hi there!"}});
    EXPECT_EQ(askProbe(*probe, "text"), "Hi there!");
    EXPECT_EQ(ask(*helper, {{"cmd", "type"}, {"text", "да 你好"}}),
              (json{{"ok", false}, {"error", "text could not be typed"}}));
    askProbe(*probe, "text");
    EXPECT_EQ(session_->ibusEngine(), "xkb:us::eng");
    EXPECT_EQ(helper->finish(), 0);
}

}  // namespace
