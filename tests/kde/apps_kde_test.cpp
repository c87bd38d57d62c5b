// The application commands on KWin: the running applications and the active one from the
// accessibility bus, named after their desktop entries; trust, which KWin's fake input gives the
// helper its desktop entry names; and the secure focus.
#include <filesystem>
#include <fstream>

#include "kde_fixture.h"
#include "scratch_folder.h"
#include "wait_until.h"

namespace {

using nlohmann::json;

class AppsKdeTest : public KdeTest {};

TEST_F(AppsKdeTest, ListsTheApplicationsAndTellsTrustAndTheSecureFocus) {
    support::ScratchFolder data;
    std::filesystem::create_directories(data / "applications");
    std::ofstream(data / "applications/org.example.First.desktop")
        << "[Desktop Entry]\nType=Application\nName=First Probe\nExec=/bin/true\n";
    auto probe = startProbe("org.example.First", true, GTK3_PROBE);
    support::EnvironmentChanges environment = session_->clientEnvironment();
    environment["XDG_DATA_HOME"] = data.path().string();
    environment["XDG_DATA_DIRS"] = (data / "none").string();
    auto helper =
        std::make_unique<support::ChildProcess>(std::vector<std::string>{HELPER_PATH}, environment);
    ASSERT_TRUE(focusProbe(*probe));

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

}  // namespace
