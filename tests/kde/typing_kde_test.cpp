// Text typed into GTK and Qt windows on KWin arrives exactly, whatever the keyboard layout holds:
// through the helper's own engine on the session's IBus, which reaches a GTK window through KWin's
// input method (ibus-wayland) and its text input, and a Qt window through Qt's own IBus input
// context. The user's engine is the same afterwards, also after the helper was killed in the
// middle of a text, once the next helper has started.
#include "kde_fixture.h"
#include "typing_texts.h"

namespace {

using nlohmann::json;

class TypingKdeTest : public KdeTest {};

TEST_F(TypingKdeTest, GtkAndQtWindowsReceiveExactlyTheTextAndTheEngineStays) {
    expectTextArrivesExactlyIn({GTK3_PROBE, QT_PROBE});
}

// The browsers on Wayland: Firefox through GTK's text input, Chromium through its own, both
// reaching IBus through KWin's input method. The page answers its text at an F9 that comes after
// what was typed.
TEST_F(TypingKdeTest, BrowsersReceiveExactlyTheText) { expectBrowsersReceiveExactlyTheText(); }

TEST_F(TypingKdeTest, TheNextHelperGivesBackTheEngineAKilledOneTook) {
    expectTheNextHelperGivesBackTheEngineAKilledOneTook();
}

// Without IBus as KWin's input method a GTK window's text input reaches no IBus context: what the
// layout has still arrives as keys, each at the level the seat's keymap has it on, and a text with
// more answers that it could not be typed rather than success for characters that went nowhere.
class NoInputMethodKdeTest : public KdeTest {
protected:
    support::KdeSession::Options sessionOptions() const override { return {true, "us", false}; }
};

TEST_F(NoInputMethodKdeTest, TextOutsideTheLayoutIsReportedLost) {
    auto probe = startProbe("org.example.Probe", false, GTK3_PROBE);
    auto helper = startHelper();
    ASSERT_TRUE(focusProbe(*probe));
    for (const char* name : {"ascii", "controls"}) {
        const std::string& text = support::typingText(name).text;
        perform(*helper, {{"cmd", "type"}, {"text", text}});
        EXPECT_EQ(askProbe(*probe, "text"), text) << name;
    }
    EXPECT_EQ(ask(*helper, {{"cmd", "type"}, {"text", "да 你好"}}),
              (json{{"ok", false}, {"error", "text could not be typed"}}));
    askProbe(*probe, "text");
    EXPECT_EQ(session_->ibusEngine(), "xkb:us::eng");
    EXPECT_EQ(helper->finish(), 0);
}

}  // namespace
