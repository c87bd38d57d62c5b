// What "type" makes arrive in the browsers people use, Chromium and Firefox, each showing a page
// whose text area tells its contents: characters outside the keymap come through spare keycodes,
// whose new bindings a browser takes in later than a toolkit that reads its events in order.
// The fixture brings GoogleTest, which must come before Xlib and its macros.
// clang-format off
#include "x11_fixture.h"
// clang-format on
#include <signal.h>
#include <unistd.h>

#include "start_again.h"
#include "typing_texts.h"
#include "wait_until.h"

namespace {

using Text = support::TypingText;

const Text texts[] = {
    {"latin-1", "\u00c5\u00c4\u00d6 \u00e5\u00e4\u00f6 d\u00e9j\u00e0 \u00e9\u00f1 \u00df\u00ff"},
    support::typingText("cyrillic"),
    support::typingText("cjk"),
    support::typingText("emoji"),
    {"mixed", support::mixedText()},
};

class BrowserTypingTest : public X11Test, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        const std::string program = std::string("/usr/bin/") + GetParam();
        if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not installed";
        X11Test::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
        ASSERT_TRUE(support::startAgainUntilUp("openbox", [&] {
            // One that did not come up goes, and so does anything it left on the root window.
            windowManager_.reset();
            XDeleteProperty(display_, DefaultRootWindow(display_), check);
            XSync(display_, False);
            windowManager_ = std::make_unique<support::ChildProcess>(
                std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"},
                support::onDisplay(server_->display()));
            return support::waitUntil([this] { return rootHas("_NET_SUPPORTING_WM_CHECK"); });
        }));
    }

    void TearDown() override {
        // The probe ends its browser when its input ends; killed, it would leave it running.
        if (browser_) browser_->finish();
        browser_.reset();
        windowManager_.reset();
        X11Test::TearDown();
    }

    // The browser with the page loaded and its text area focused. A browser's first start with
    // a new profile takes seconds, more on a loaded machine; one that did not come up in two
    // minutes is started once more.
    void startBrowser() {
        const bool up = support::startAgainUntilUp(
            GetParam(),
            [this] {
                // Interrupted, the probe still ends its browser.
                if (browser_) browser_->kill(SIGINT);
                browser_ = std::make_unique<support::ChildProcess>(
                    std::vector<std::string>{"/usr/bin/python3", BROWSER_PROBE_PATH, GetParam()},
                    support::onDisplay(server_->display()));
                return browser_->readLine(120000) == R"("ready")";
            },
            2);
        ASSERT_TRUE(up) << GetParam() << " never said it was ready";
    }

    std::unique_ptr<support::ChildProcess> windowManager_;
    std::unique_ptr<support::ChildProcess> browser_;
};

TEST_P(BrowserTypingTest, TextsOutsideTheKeymapArriveExactly) {
    const std::string before = keymap();
    ASSERT_NO_FATAL_FAILURE(startBrowser());
    for (int run = 0; run < 2; ++run) {
        auto helper = startHelper();
        for (const Text& t : texts) {
            perform(*helper, {{"cmd", "type"}, {"text", t.text}});
            EXPECT_EQ(askProbe(*browser_, "text"), t.text) << t.name << " run " << run;
        }
        helper->finish();
        EXPECT_EQ(keymap(), before) << "a spare keycode is left bound";
    }
}

INSTANTIATE_TEST_SUITE_P(Browsers, BrowserTypingTest, ::testing::Values("chromium", "firefox-esr"),
                         [](const auto& info) {
                             return std::string(info.param) == "chromium" ? "Chromium" : "Firefox";
                         });

}  // namespace
