// The application commands and the secure focus under Wine: the probe window as a running
// application, and a Start-menu shortcut to it as an installed one.
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "wait_until.h"
#include "wine_fixture.h"

namespace windows_tests {

namespace {

using WineApps = WineDesktop;

const std::string shortcutName = "Probe Launcher Test";

TEST_F(WineApps, ProbeIsRunningFrontmostAndAtItsWindow) {
    focus("edit");
    const int pid = probe("where")["pid"];
    const json apps = helper({{"cmd", "apps"}});
    ASSERT_EQ(apps["ok"], true);
    json found;
    for (const json& app : apps["apps"]) {
        if (app["pid"] == pid) found = app;
    }
    ASSERT_TRUE(found.is_object()) << apps.dump();
    // The name is the file description of the executable's version resource.
    EXPECT_EQ(found["name"], "Input Helper Probe");
    EXPECT_EQ(found["active"], true);
    const std::string id = found["bundleId"];
    EXPECT_TRUE(id.ends_with("\\probe_window.exe")) << id;

    const json frontmost = helper({{"cmd", "frontmost"}});
    EXPECT_EQ(frontmost["app"]["pid"], pid) << frontmost.dump();
    json at = place("list");
    at["cmd"] = "appAt";
    const json hit = helper(at);
    EXPECT_EQ(hit["app"]["pid"], pid) << hit.dump();
    EXPECT_EQ(hit["app"]["bundleId"], id);
}

TEST_F(WineApps, SecureFocusFollowsThePasswordField) {
    const std::pair<const char*, bool> cases[] = {
        {"password", true}, {"edit", false}, {"list", false}, {"password", true}};
    for (const auto& [control, secure] : cases) {
        SCOPED_TRACE(control);
        focus(control);
        const json reply = helper({{"cmd", "secureFocus"}});
        EXPECT_EQ(reply["ok"], true);
        EXPECT_EQ(reply["secure"], secure);
    }
}

TEST_F(WineApps, PermsAndPromptAreTrue) {
    for (const char* command : {"perms", "promptAccessibility"}) {
        SCOPED_TRACE(command);
        const json reply = helper({{"cmd", command}});
        EXPECT_EQ(reply["ok"], true);
        EXPECT_EQ(reply["accessibility"], true);
    }
}

// Whether the helper lists a running application with that pid.
bool listed(int pid) {
    for (const json& app : WineDesktop::helperApps()) {
        if (app["pid"] == pid) return true;
    }
    return false;
}

// A shortcut as an installer would make it, to a copy of the probe that is not running yet, then
// resolved, launched and, once running, activated by name.
TEST_F(WineApps, StartMenuShortcutResolvesOpensAndActivates) {
    const std::filesystem::path folder = support::wineSession().driveC() / "Probe Copy";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(support::windowsBuild("probe_window.exe"), folder / "probe_copy.exe",
                               std::filesystem::copy_options::overwrite_existing);
    const support::Run made =
        support::runToEnd(support::wineSession().command(
                              support::windowsBuild("make_shortcut.exe"),
                              {shortcutName, "C:\\Probe Copy\\probe_copy.exe", "--launched"}),
                          "", support::wineSession().environment());
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_NE(made.out.find(shortcutName + ".lnk"), std::string::npos) << made.out;

    const json resolved = helper({{"cmd", "resolve"}, {"name", "probe launcher TEST"}});
    ASSERT_EQ(resolved["ok"], true);
    EXPECT_EQ(resolved["found"], true) << resolved.dump();
    EXPECT_EQ(resolved["app"]["name"], shortcutName) << resolved.dump();
    const json missing = helper({{"cmd", "resolve"}, {"name", "No Such Program 7"}});
    EXPECT_EQ(missing["found"], false) << missing.dump();
    const json notInstalled = helper({{"cmd", "open"}, {"name", "No Such Program 7"}});
    EXPECT_EQ(notInstalled["ok"], false);
    EXPECT_EQ(notInstalled["error"], "no app with that name is installed");

    // The reply describes the shortcut; it comes once the new process waits for input, its
    // window made.
    const int probe = WineDesktop::probe("where")["pid"];
    const json launched = helper({{"cmd", "open"}, {"name", shortcutName}});
    ASSERT_EQ(launched["ok"], true) << launched.dump();
    EXPECT_EQ(launched["app"]["name"], shortcutName);
    EXPECT_EQ(launched["app"]["bundleId"], "C:\\Probe Copy\\probe_copy.exe");
    int pid = 0;
    for (const json& app : WineDesktop::helperApps()) {
        if (app["bundleId"] == launched["app"]["bundleId"]) pid = app["pid"];
    }
    ASSERT_GT(pid, 0) << "the launched probe is not running";
    EXPECT_NE(pid, probe);

    // Running now, it is brought forward by its identifier, and nothing starts again.
    focus("edit");
    EXPECT_EQ(helper({{"cmd", "frontmost"}})["app"]["pid"], probe);
    const json activated = helper({{"cmd", "open"}, {"name", "c:\\probe copy\\PROBE_COPY.EXE"}});
    ASSERT_EQ(activated["ok"], true) << activated.dump();
    EXPECT_EQ(activated["app"]["pid"], pid) << activated.dump();
    EXPECT_EQ(activated["app"]["name"], "Input Helper Probe");
    EXPECT_EQ(helper({{"cmd", "frontmost"}})["app"]["pid"], pid);
    EXPECT_EQ(WineDesktop::probe("closeOthers")["closed"], 1);
    EXPECT_TRUE(support::waitUntil([&] { return !listed(pid); }));
}

// A shortcut whose program is gone: the launch fails in the shell, the reply says so and still
// names the shortcut, and the trace tells what the shell answered (Wine and Windows word it
// differently).
TEST_F(WineApps, ABrokenShortcutsFailedLaunchIsTraced) {
    support::WineSession& session = support::wineSession();
    const support::Run made = support::runToEnd(
        session.command(support::windowsBuild("make_shortcut.exe"),
                        {"Broken Launcher Test", "C:\\No Such Folder\\broken.exe"}),
        "", session.environment());
    ASSERT_EQ(made.status, 0) << made.err;
    const std::filesystem::path trace = session.driveC() / "broken_launch.trace";
    std::filesystem::remove(trace);
    const support::Run run = support::runToEnd(
        session.command(support::windowsBuild("input-helper.exe"),
                        {"--trace", "C:\\broken_launch.trace", "open", "broken launcher test"}),
        "", session.environment());
    EXPECT_EQ(run.out,
              "{\"app\":{\"bundleId\":\"C:\\\\No Such Folder\\\\broken.exe\",\"name\":"
              "\"Broken Launcher Test\"},\"error\":\"the application could not be launched\","
              "\"id\":0,\"ok\":false}\n");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status;
    std::ifstream in(trace);
    std::vector<std::string> failed;
    for (std::string line; std::getline(in, line);) {
        if (line.find(" launch failed ") != std::string::npos) failed.push_back(line);
    }
    ASSERT_EQ(failed.size(), 1u);
    // The shortcut in the user's Programs folder, and the shell's error number and message.
    const std::string shortcut =
        "\\\\Start Menu\\\\Programs\\\\Broken Launcher Test.lnk\": \"error ";
    EXPECT_NE(failed[0].find(shortcut), std::string::npos) << failed[0];
}

}  // namespace

}  // namespace windows_tests
