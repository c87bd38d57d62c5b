// What "type" makes arrive in an X11 window under XWayland: sway hands the helper's keys to
// XWayland, which gives X11 clients keycodes of 8-255 only, so the keys the helper adds must
// sit there. The window is the GTK probe on GTK's X11 backend.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "scratch_folder.h"
#include "start_again.h"
#include "typing_texts.h"
#include "wait_until.h"
#include "wayland_fixture.h"

namespace {

using nlohmann::json;

class XwaylandTest : public WaylandTest {
protected:
    void SetUp() override {
        if (!support::SwaySession::available()) GTEST_SKIP() << "sway is not installed";
        if (access("/usr/bin/Xwayland", X_OK) != 0) GTEST_SKIP() << "Xwayland is not installed";
        // XWayland from the start rather than at the first X11 client, which then waits for it.
        session_ = std::make_unique<support::SwaySession>("xwayland force\n");
        ASSERT_TRUE(session_->running());
        chmod(folder_.path().c_str(), 0777);
    }

    // The X display sway started, as sway's own children see it.
    std::string xDisplay() {
        const std::string file = (folder_ / "display").string();
        support::runToEnd({"/usr/bin/swaymsg", "-s", session_->swaySocket(), "exec",
                           "printenv DISPLAY > " + file},
                          "");
        std::string display;
        support::waitUntil([&] {
            std::ifstream(file) >> display;
            return !display.empty();
        });
        return display;
    }

    // XWayland lets in the user it runs as, so under root the probe runs as sway's user.
    std::unique_ptr<support::ChildProcess> startX11Probe(const std::string& display) {
        std::vector<std::string> argv;
        if (geteuid() == 0) {
            const passwd* account = getpwnam(support::SwaySession::testUser);
            if (!account) return nullptr;
            argv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(account->pw_uid),
                    "--regid=" + std::to_string(account->pw_gid), "--clear-groups", "--"};
        }
        argv.insert(argv.end(), {"/usr/bin/python3", WAYLAND_PROBE_PATH, "org.example.X11Probe"});
        const support::EnvironmentChanges environment = {{"GDK_BACKEND", "x11"},
                                                         {"DISPLAY", display},
                                                         {"NO_AT_BRIDGE", "1"},
                                                         {"HOME", folder_.path().string()},
                                                         {"WAYLAND_DISPLAY", std::nullopt},
                                                         {"XDG_RUNTIME_DIR", std::nullopt}};
        std::unique_ptr<support::ChildProcess> probe;
        const bool up = support::startAgainUntilUp("the X11 GTK probe", [&] {
            probe = std::make_unique<support::ChildProcess>(argv, environment);
            return probe->readLine() == R"("ready")";
        });
        EXPECT_TRUE(up) << "the X11 probe never said it was ready";
        return up ? std::move(probe) : nullptr;
    }

    support::ScratchFolder folder_;
};

TEST_F(XwaylandTest, AnX11WindowReceivesExactlyTheText) {
    const std::string display = xDisplay();
    ASSERT_FALSE(display.empty()) << "sway's children have no X display";
    auto probe = startX11Probe(display);
    ASSERT_TRUE(probe);
    std::vector<support::TypingText> texts(std::begin(support::typingTexts),
                                           std::end(support::typingTexts));
    texts.push_back({"emoji joined",
                     "\U0001F469\u200D\U0001F4BB \U0001F468\u200D\U0001F469"
                     "\u200D\U0001F467"});
    texts.push_back({"mixed", support::mixedText()});
    for (int run = 0; run < 2; ++run) {
        auto helper = startHelper();
        ASSERT_TRUE(waitForFocus(*probe));
        for (const support::TypingText& t : texts) {
            perform(*helper, {{"cmd", "type"}, {"text", t.text}});
            EXPECT_EQ(askProbe(*probe, "text"), t.text) << t.name << " run " << run;
        }
        EXPECT_EQ(helper->finish(), 0);
    }
}

}  // namespace
