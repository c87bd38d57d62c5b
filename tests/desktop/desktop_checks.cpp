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
using support::distinctCjk;

void DesktopTest::expectApplicationsTrustAndSecureFocus() {
    support::ScratchFolder data;
    std::filesystem::create_directories(data / "applications");
    std::ofstream(data / "applications/org.example.First.desktop")
        << "[Desktop Entry]\nType=Application\nName=First Probe\nExec=/bin/true\n";
    auto probe = startProbe("org.example.First", true, GTK3_PROBE);
    support::EnvironmentChanges environment = clientEnvironment();
    environment["XDG_DATA_HOME"] = data.path().string();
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
    EXPECT_TRUE(support::waitUntil([&] {
        frontmost = ask(*helper, {{"cmd", "frontmost"}});
        return frontmost == json{{"ok", true}, {"app", app}};
    })) << frontmost.dump();
    const json apps = ask(*helper, {{"cmd", "apps"}})["apps"];
    ASSERT_TRUE(apps.is_array());
    EXPECT_NE(std::find(apps.begin(), apps.end(), app), apps.end()) << apps.dump();

    for (const auto& [field, secure] : {std::pair{"password", true}, {"view", false}}) {
        ASSERT_EQ(askProbe(*probe, std::string("focus ") + field), "ok");
        EXPECT_EQ(ask(*helper, {{"cmd", "secureFocus"}}), (json{{"ok", true}, {"secure", secure}}))
            << field;
    }
    EXPECT_EQ(helper->finish(), 0);
}

void DesktopTest::expectTextArrivesExactlyIn(std::initializer_list<const char*> programs) {
    const std::string userEngine = ibusEngine();
    ASSERT_EQ(userEngine, "xkb:us::eng");
    const std::string cjk = distinctCjk();
    for (const char* program : programs) {
        auto probe = startProbe("org.example.Probe", false, program);
        for (int run = 0; run < 2; ++run) {
            auto helper = startHelper();
            ASSERT_TRUE(focusProbe(*helper, *probe, program == std::string(GTK3_PROBE))) << program;
            for (const support::TypingText& t : support::typingTexts) {
                perform(*helper, {{"cmd", "type"}, {"text", t.text}});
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
    const std::string userEngine = ibusEngine();
    const std::string cjk = distinctCjk();
    for (const char* browser : {"firefox-esr", "chromium"}) {
        auto probe = startProbe(browser, false, BROWSER_PROBE);
        auto helper = startHelper();
        ASSERT_TRUE(focusProbe(*helper, *probe, false)) << browser;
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
        EXPECT_EQ(ibusEngine(), userEngine) << browser;
    }
}

void DesktopTest::expectTheNextHelperGivesBackTheEngineAKilledOneTook() {
    const std::string userEngine = ibusEngine();
    ASSERT_EQ(userEngine, "xkb:us::eng");
    auto probe = startProbe("org.example.Probe", false, GTK3_PROBE);
    {
        auto helper = startHelper();
        ASSERT_TRUE(focusProbe(*helper, *probe, true));
        helper->writeLine(json{{"id", 2}, {"cmd", "type"}, {"text", distinctCjk()}}.dump());
        // Inside the text's 150 ms of pauses.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        const int status = helper->kill(SIGKILL);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    // The daemon drops the engine with the killed helper's component; the next helper's start
    // gives it back from the record.
    auto helper = startHelper();
    EXPECT_EQ(ibusEngine(), userEngine);
    ASSERT_TRUE(focusAfterAKilledHelper(*helper, *probe));
    askProbe(*probe, "text");
    perform(*helper, {{"cmd", "type"}, {"text", "после"}});
    EXPECT_EQ(askProbe(*probe, "text"), "после");
    EXPECT_EQ(helper->finish(), 0);
    EXPECT_EQ(ibusEngine(), userEngine);
}
