// What "type" makes arrive in Chromium running as a Wayland client, showing a page whose text
// area tells its contents: Chromium maps each key to a key of its own tables by its code, so the
// keys the helper adds for characters outside the keymap must sit on codes it knows and acts on
// no other way.
#include <signal.h>
#include <unistd.h>

#include "start_again.h"
#include "typing_texts.h"
#include "wayland_fixture.h"

namespace {

using nlohmann::json;
using Text = support::TypingText;

// The text without its characters past U+FFFF: Chromium makes a key's character of 16 bits,
// and those arrive as another character (U+1F600 as U+F600) whatever key types them.
std::string withinSixteenBits(const std::string& text) {
    std::string kept;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = text[i];
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (length < 4) kept += text.substr(i, length);
        i += length;
    }
    return kept;
}

const Text texts[] = {
    {"latin-1", "Gr\u00fc\u00dfe, caf\u00e9 \u00c5\u00c4\u00d6 d\u00e9j\u00e0 \u00f1 \u00ff"},
    support::typingText("cyrillic"),
    support::typingText("cjk"),
    {"signs", "\u20ac 5 \u00d7 3 \u2014 \u00bd \u2192 \u2713 a\u200db"},
    {"mixed", withinSixteenBits(support::mixedText())},
};

// Characters past U+FFFF, alone, in sequences of several and among keys: the helper commits them
// through the input method to the page's text input, in their place between the keys.
const Text beyondSixteenBits[] = {
    support::typingText("emoji"),
    {"joined", "\U0001F469\u200d\U0001F4BB \U0001F468\u200d\U0001F469\u200d\U0001F467 x"},
    {"alone", "\U0001F600"},
    {"mixed", support::mixedText()},
};

class BrowserWaylandTest : public WaylandTest {
protected:
    void SetUp() override {
        if (access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "chromium is not installed";
        WaylandTest::SetUp();
    }

    void TearDown() override {
        // The probe ends its browser when its input ends; killed, it would leave it running.
        if (browser_) browser_->finish();
        browser_.reset();
        WaylandTest::TearDown();
    }

    // Chromium with the page loaded and its text area focused. A first start with a new profile
    // takes seconds, more on a loaded machine; one that did not come up is started once more.
    void startBrowser() {
        const bool up = support::startAgainUntilUp(
            "chromium on wayland",
            [this] {
                if (browser_) browser_->kill(SIGINT);
                browser_ = std::make_unique<support::ChildProcess>(
                    std::vector<std::string>{"/usr/bin/python3", BROWSER_PROBE_PATH,
                                             "chromium-wayland"},
                    session_->clientEnvironment());
                return browser_->readLine(120000) == R"("ready")";
            },
            2);
        ASSERT_TRUE(up) << "chromium never said it was ready";
    }

    // The page can have the focus before Chromium takes keys from the helper's keyboard: it is
    // ready for the test once one F9 of the helper's came back, and none is on its way.
    bool waitForKeys(support::ChildProcess& helper) {
        bool through = false;
        for (int attempt = 0; attempt < 200 && !through; ++attempt) {
            perform(helper, {{"cmd", "key"}, {"keys", "f9"}});
            through = askProbe(*browser_, "poll").is_string();
        }
        while (through && askProbe(*browser_, "poll").is_string()) {
        }
        return through;
    }

    // The text area's contents, read by an F9 behind what was typed.
    json typed(support::ChildProcess& helper) {
        perform(helper, {{"cmd", "key"}, {"keys", "f9"}});
        return askProbe(*browser_, "text");
    }

    std::unique_ptr<support::ChildProcess> browser_;
};

TEST_F(BrowserWaylandTest, TextsOutsideTheKeymapArriveExactly) {
    for (int run = 0; run < 2; ++run) {
        auto helper = startHelper();
        if (!browser_) {
            ASSERT_NO_FATAL_FAILURE(startBrowser());
        }
        ASSERT_TRUE(waitForKeys(*helper)) << "run " << run;
        for (const Text& t : texts) {
            perform(*helper, {{"cmd", "type"}, {"text", t.text}});
            EXPECT_EQ(typed(*helper), t.text) << t.name << " run " << run;
        }
        EXPECT_EQ(helper->finish(), 0);
    }
}

// A new helper each run: the second one's input method is the seat's afresh, and the page's text
// input is activated for it again.
TEST_F(BrowserWaylandTest, CharactersPastSixteenBitsArriveExactlyThroughTheInputMethod) {
    for (int run = 0; run < 2; ++run) {
        auto helper = startHelper();
        if (!browser_) {
            ASSERT_NO_FATAL_FAILURE(startBrowser());
        }
        ASSERT_TRUE(waitForKeys(*helper)) << "run " << run;
        for (const Text& t : beyondSixteenBits) {
            perform(*helper, {{"cmd", "type"}, {"text", t.text}});
            EXPECT_EQ(typed(*helper), t.text) << t.name << " run " << run;
        }
        EXPECT_EQ(helper->finish(), 0);
    }
}

}  // namespace
