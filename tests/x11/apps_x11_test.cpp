// The application commands against real windows: a private server, optionally openbox, the test
// applications of app_windows.py, and desktop entries in a fixture XDG folder.
#include <X11/Xatom.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "reply_schema.h"
#include "scratch_folder.h"
#include "start_again.h"
#include "wait_until.h"
#include "x11_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

json record(const std::string& name, const std::string& bundleId, pid_t pid, bool active) {
    return {{"name", name}, {"bundleId", bundleId}, {"pid", pid}, {"active", active}};
}

struct TestApp {
    std::unique_ptr<support::ChildProcess> process;
    std::vector<Window> windows;
    pid_t pid() const { return process->pid(); }
};

class AppsX11 : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        root_ = scratch_.path();
        fs::create_directories(root_ / "home/applications");
        fs::create_directories(root_ / "system/applications");
        fs::create_directories(root_ / "run");
        chmod((root_ / "run").c_str(), 0700);
        // Every process of the test sees the fixture folders and no bus but its own.
        setenv("XDG_DATA_HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root_ / "system").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("AT_SPI_BUS_ADDRESS");
        // The entry names are read in the locale a test sets, whatever the machine's.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        unsetenv("LANG");
        writeEntry("home/applications/pair-app.desktop",
                   "Name=Pair Windows\nStartupWMClass=Pair\nExec=true\n");
        writeEntry("system/applications/org.example.Fixture.desktop",
                   "Name=Fixture Window\nName[de]=Testfenster\nExec=true\n");
    }

    void TearDown() override {
        // The records of real windows and entries are what the schema must describe.
        EXPECT_EQ(support::outsideSchema(replies_), "");
        // Each ends at the end of its input; a bus started for one goes with it.
        for (TestApp& app : apps_) app.process->finish();
        apps_.clear();
        windowManager_.reset();
        X11Test::TearDown();
    }

    void writeEntry(const std::string& relative, const std::string& keys) {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << "[Desktop Entry]\nType=Application\n" << keys;
    }

    void startWindowManager() {
        ASSERT_TRUE(support::startAgainUntilUp("openbox", [this] {
            windowManager_.reset();  // one that did not come up
            withSystemData([this] {
                windowManager_ = std::make_unique<support::ChildProcess>(
                    std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"},
                    support::onDisplay(server_->display()));
            });
            return support::waitUntil([this] { return windowManagerRunning(); });
        }));
    }

    // Starts what needs the system's data folders (a window manager's themes, a bus's services),
    // which the fixture folders replace for everything else.
    template <typename Start>
    void withSystemData(Start start) {
        setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1);
        start();
        setenv("XDG_DATA_DIRS", (root_ / "system").c_str(), 1);
    }

    // A property left by a window manager that has gone names a window that is gone too.
    bool windowManagerRunning() {
        const Window check = rootWindowProperty("_NET_SUPPORTING_WM_CHECK");
        return check && windowProperty(check, "_NET_SUPPORTING_WM_CHECK") == check;
    }

    Window rootWindowProperty(const char* name) {
        return windowProperty(DefaultRootWindow(display_), name);
    }

    // A window that `owner` names in a property, or 0.
    Window windowProperty(Window owner, const char* name) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display_, owner, XInternAtom(display_, name, False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data);
        const Window window =
            data && format == 32 && count == 1 ? *reinterpret_cast<const Window*>(data) : 0;
        if (data) XFree(data);
        return window;
    }

    // Starts a test application (under `wrapper` when given) and waits for its windows.
    TestApp& startApp(const std::string& kind, std::vector<std::string> wrapper = {}) {
        const bool ownBus = !wrapper.empty();
        wrapper.insert(wrapper.end(), {"/usr/bin/python3", APP_WINDOWS_PATH, kind});
        TestApp app;
        support::startAgainUntilUp("the " + kind + " windows", [&] {
            // One that did not show its windows ends with its input, and its bus with it.
            if (app.process) {
                app.process->closeInput();
                app.process->kill(SIGTERM);
            }
            // Without a bus of its own, GTK's accessibility bridge must not go looking for one: a
            // bus it autolaunched would be one the helper finds.
            if (!ownBus) setenv("NO_AT_BRIDGE", "1", 1);
            withSystemData([&] {
                app.process = std::make_unique<support::ChildProcess>(
                    wrapper, support::onDisplay(server_->display()));
            });
            unsetenv("NO_AT_BRIDGE");
            for (;;) {
                const std::optional<std::string> line = app.process->readLine();
                if (!line) break;
                // A bus started for the application may share its output.
                if (line->rfind("ready ", 0) != 0) continue;
                std::istringstream ids(line->substr(6));
                for (std::string id; ids >> id;) app.windows.push_back(std::stoul(id, nullptr, 16));
                break;
            }
            return !app.windows.empty();
        });
        EXPECT_FALSE(app.windows.empty()) << kind;
        apps_.push_back(std::move(app));
        return apps_.back();
    }

    // Sends a command to a test application and waits for its "ok".
    void tell(TestApp& app, const std::string& command) {
        app.process->writeLine(command);
        for (;;) {
            const std::optional<std::string> line = app.process->readLine();
            ASSERT_TRUE(line) << command;
            if (*line == "ok") return;
        }
    }

    // The helper, with its standard error kept in a file for the test to read.
    std::unique_ptr<support::ChildProcess> startQuietHelper() {
        errPath_ = root_ / "helper.err";
        auto helper = std::make_unique<support::ChildProcess>(
            std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", HELPER_PATH,
                                     errPath_.string()},
            support::onDisplay(server_->display()));
        EXPECT_EQ(helper->ask(R"({"id":1,"cmd":"ping"})"), R"({"id":1,"ok":true,"version":1})");
        return helper;
    }

    json ask(support::ChildProcess& helper, json request) {
        request["id"] = 5;
        const std::optional<std::string> line = helper.ask(request.dump());
        if (!line) return nullptr;
        replies_ += *line + "\n";
        json reply = json::parse(*line);
        EXPECT_EQ(reply["id"], 5);
        reply.erase("id");
        return reply;
    }

    json app(support::ChildProcess& helper, json request) {
        return ask(helper, std::move(request))["app"];
    }

    // The middle of a window, in root coordinates.
    std::pair<int, int> middleOf(Window window) {
        Window root = 0, child = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry(display_, window, &root, &x, &y, &width, &height, &border, &depth);
        XTranslateCoordinates(display_, window, root, static_cast<int>(width / 2),
                              static_cast<int>(height / 2), &x, &y, &child);
        return {x, y};
    }

    // A point just above the window: its title bar when a window manager frames it.
    std::pair<int, int> aboveTopOf(Window window) {
        Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 20, 0, &x, &y, &child);
        return {x, y - 5};
    }

    // Lists the helper's children that are still there, zombies included.
    std::vector<std::string> childrenOf(pid_t parent) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::istringstream stat(readFile(entry.path() / "stat"));
            std::string pid, comm, state;
            pid_t ppid = 0;
            if (stat >> pid >> comm >> state >> ppid && ppid == parent) {
                found.push_back(pid + " " + comm + " " + state);
            }
        }
        return found;
    }

    void listAndLocate(bool managed);

    support::ScratchFolder scratch_;
    fs::path root_;
    fs::path errPath_;
    std::unique_ptr<support::ChildProcess> windowManager_;
    std::deque<TestApp> apps_;  // stable references as it grows
    std::string replies_;       // every reply that ask() read
};

void AppsX11::listAndLocate(bool managed) {
    if (managed) startWindowManager();
    TestApp& pair = startApp("pair");
    TestApp& utility = startApp("utility");
    TestApp& gtk = startApp("gtk");
    setenv("LANG", "de_DE.UTF-8", 1);  // the helper names the GTK window by its German entry name
    const auto helper = startQuietHelper();
    unsetenv("LANG");

    // Activation is the helper's own: "open" of a running application, by name or identifier.
    struct Step {
        std::string open;
        const TestApp& front;
        json record;
    };
    const Step steps[] = {
        {"pair windows", pair, record("Pair Windows", "pair-app", pair.pid(), true)},
        {"org.example.fixture", gtk, record("Testfenster", "org.example.Fixture", gtk.pid(), true)},
        {"PAIR-APP", pair, record("Pair Windows", "pair-app", pair.pid(), true)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.open);
        const json opened = ask(*helper, {{"cmd", "open"}, {"name", step.open}});
        ASSERT_EQ(opened["ok"], true);
        EXPECT_EQ(opened["app"]["pid"], step.front.pid());
        EXPECT_TRUE(support::waitUntil([&] {
            return app(*helper, {{"cmd", "frontmost"}}) == step.record;
        })) << app(*helper, {{"cmd", "frontmost"}});
        const bool pairFront = &step.front == &pair;
        // The utility window's owner is an accessory application: listed nowhere.
        EXPECT_EQ(ask(*helper, {{"cmd", "apps"}}),
                  (json{{"ok", true},
                        {"apps",
                         {record("Pair Windows", "pair-app", pair.pid(), pairFront),
                          record("Testfenster", "org.example.Fixture", gtk.pid(), !pairFront)}}}));
        if (managed) {
            const Window active = rootWindowProperty("_NET_ACTIVE_WINDOW");
            const auto& own = step.front.windows;
            EXPECT_NE(std::find(own.begin(), own.end(), active), own.end())
                << std::hex << active << " " << ::testing::PrintToString(own);
        }
    }

    // Still found by name though not listed; its owner is known only through X-Resource.
    EXPECT_EQ(app(*helper, {{"cmd", "resolve"}, {"name", "util"}}),
              record("Util", "", utility.pid(), false));

    const json pairFront = record("Pair Windows", "pair-app", pair.pid(), true);
    struct Probe {
        const char* what;
        std::pair<int, int> at;
        json want;
    };
    std::vector<Probe> probes = {
        {"first pair window", middleOf(pair.windows[0]), pairFront},
        {"second pair window", middleOf(pair.windows[1]), pairFront},
        {"utility window", middleOf(utility.windows[0]), record("Util", "", utility.pid(), false)},
        {"GTK window", middleOf(gtk.windows[0]),
         record("Testfenster", "org.example.Fixture", gtk.pid(), false)},
        {"bare root: the frontmost", {1270, 1015}, pairFront},
    };
    if (managed) probes.push_back({"title bar", aboveTopOf(pair.windows[1]), pairFront});
    for (const Probe& p : probes) {
        EXPECT_EQ(app(*helper, {{"cmd", "appAt"}, {"x", p.at.first}, {"y", p.at.second}}), p.want)
            << p.what << " at " << p.at.first << "," << p.at.second;
    }
    EXPECT_EQ(helper->finish(), 0);
    EXPECT_EQ(readFile(errPath_), "");
}

TEST_F(AppsX11, ListFrontmostAndAppAtWithAWindowManager) { listAndLocate(true); }

TEST_F(AppsX11, ListFrontmostAndAppAtWithoutAWindowManager) { listAndLocate(false); }

TEST_F(AppsX11, OpenLaunchesInstalledEntriesDetached) {
    const fs::path marker = root_ / "marker";
    // The name reaches the shell as an argument of its own, never inside the quoted script.
    writeEntry("system/applications/marker.desktop",
               R"(Name=Marker Tool
Exec=/bin/sh -c "echo leaked-out; echo leaked-err >&2; echo \\"\\$1\\" > )" +
                   marker.string() + ".tmp; mv " + marker.string() + ".tmp " + marker.string() +
                   R"(" marker %c %U
)");
    writeEntry("system/applications/vendor/org.example.Tool.desktop",
               "Name=Vendor Tool\nExec=true\n");
    writeEntry("system/applications/broken.desktop", "Name=Broken\nExec=/nonexistent/program %f\n");
    writeEntry("system/applications/badcode.desktop", "Name=Bad Code\nExec=true %z\n");
    const auto helper = startQuietHelper();

    EXPECT_EQ(ask(*helper, {{"cmd", "open"}, {"name", "Marker.app"}}),
              (json{{"ok", true}, {"app", {{"name", "Marker Tool"}, {"bundleId", "marker"}}}}));
    EXPECT_TRUE(support::waitUntil([&] { return fs::exists(marker); }));
    EXPECT_EQ(readFile(marker), "Marker Tool\n");
    EXPECT_TRUE(support::waitUntil([&] { return childrenOf(helper->pid()).empty(); }))
        << ::testing::PrintToString(childrenOf(helper->pid()));

    struct Case {
        json request;
        json want;
    };
    const Case cases[] = {
        // Found only through the identifier lookup: the folder holds no entry of that name.
        {{{"cmd", "resolve"}, {"name", "vendor-org.example.tool"}},
         {{"ok", true},
          {"found", true},
          {"app", {{"name", "Vendor Tool"}, {"bundleId", "vendor-org.example.Tool"}}}}},
        // Found, but not launched: the failure names what was to be launched.
        {{{"cmd", "open"}, {"name", "broken"}},
         {{"ok", false},
          {"error", "the application could not be launched"},
          {"app", {{"name", "Broken"}, {"bundleId", "broken"}}}}},
        {{{"cmd", "open"}, {"name", "badcode"}},
         {{"ok", false},
          {"error", "the application could not be launched"},
          {"app", {{"name", "Bad Code"}, {"bundleId", "badcode"}}}}},
        {{{"cmd", "open"}, {"name", "nothing by this name"}},
         {{"ok", false}, {"error", "no app with that name is installed"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ask(*helper, c.request), c.want) << c.request.dump();

    // Nothing the launched program wrote reached the helper's output: the replies were all.
    EXPECT_EQ(helper->finish(), 0);
    EXPECT_EQ(helper->readLine(1000), std::nullopt);
    EXPECT_EQ(readFile(errPath_), "");
}

// The system's own entries, as their packages install them: a user names an application as the
// menu shows it, which is not its desktop file's name, and finds it before it runs. "open" by
// that name starts it, and from then on it is the running application.
TEST_F(AppsX11, TheSystemsApplicationsAreFoundByTheNamesTheirMenusShow) {
    std::unique_ptr<support::ChildProcess> helper;
    withSystemData([&] { helper = startQuietHelper(); });
    const json xterm = {{"name", "XTerm"}, {"bundleId", "debian-xterm"}};
    struct Case {
        const char* name;
        json app;
    };
    const Case cases[] = {
        {"XTerm", xterm},
        {"xterm", xterm},
        {"UXTerm", {{"name", "UXTerm"}, {"bundleId", "debian-uxterm"}}},
        {"Firefox ESR", {{"name", "Firefox ESR"}, {"bundleId", "firefox-esr"}}},
        {"firefox-esr", {{"name", "Firefox ESR"}, {"bundleId", "firefox-esr"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ask(*helper, {{"cmd", "resolve"}, {"name", c.name}}),
                  (json{{"ok", true}, {"found", true}, {"app", c.app}}))
            << c.name;
    }

    EXPECT_EQ(ask(*helper, {{"cmd", "open"}, {"name", "XTerm"}}),
              (json{{"ok", true}, {"app", xterm}}));
    json running;
    EXPECT_TRUE(support::waitUntil([&] {
        running = app(*helper, {{"cmd", "resolve"}, {"name", "XTerm"}});
        return running.contains("pid");
    })) << running.dump();
    // Started detached, it is no child of the helper's or the test's: it is ended by its pid.
    if (running.contains("pid")) {
        EXPECT_EQ(running["bundleId"], "debian-xterm");
        kill(running["pid"].get<pid_t>(), SIGTERM);
    }
    EXPECT_EQ(helper->finish(), 0);
    EXPECT_EQ(readFile(errPath_), "");
}

TEST_F(AppsX11, SecureFocusFollowsAPasswordEntryOnTheAccessibilityBus) {
    startWindowManager();
    TestApp& gtk = startApp("gtk", {"/usr/bin/dbus-run-session", "--"});
    const auto helper = startQuietHelper();
    const json secure = {{"ok", true}, {"secure", true}};
    const json notSecure = {{"ok", true}, {"secure", false}};

    tell(gtk, "focus password");
    // The application joins the bus on its own time; after that the answer follows the focus.
    EXPECT_TRUE(support::waitUntil([&] {
        return ask(*helper, {{"cmd", "secureFocus"}}) == secure;
    }));
    tell(gtk, "focus plain");
    EXPECT_EQ(ask(*helper, {{"cmd", "secureFocus"}}), notSecure);
    tell(gtk, "focus password");
    EXPECT_EQ(ask(*helper, {{"cmd", "secureFocus"}}), secure);

    EXPECT_EQ(helper->finish(), 0);
    EXPECT_EQ(readFile(errPath_), "");
}

TEST_F(AppsX11, SecureFocusIsFalseWithoutABus) {
    startWindowManager();
    TestApp& gtk = startApp("gtk");
    tell(gtk, "focus password");
    // No address at all, then one where no bus answers.
    for (const char* address : {static_cast<const char*>(nullptr), "unix:path=/nonexistent/bus"}) {
        SCOPED_TRACE(address ? address : "no address");
        address ? setenv("DBUS_SESSION_BUS_ADDRESS", address, 1)
                : unsetenv("DBUS_SESSION_BUS_ADDRESS");
        const fs::path trace = root_ / "trace";
        fs::remove(trace);
        setenv("INPUT_HELPER_TRACE", trace.c_str(), 1);
        const auto helper = startQuietHelper();
        unsetenv("INPUT_HELPER_TRACE");
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        EXPECT_EQ(ask(*helper, {{"cmd", "secureFocus"}}), (json{{"ok", true}, {"secure", false}}));
        EXPECT_EQ(helper->finish(), 0);
        EXPECT_EQ(readFile(errPath_), "");
        // Why the answer is false is in the trace.
        const std::string why = address ? " atspi atspi_get_a11y_bus failed: no accessibility bus\n"
                                        : " atspi no accessibility bus to ask\n";
        EXPECT_NE(readFile(trace).find(why), std::string::npos) << readFile(trace);
    }
}

TEST_F(AppsX11, ALostServerLeavesNoApplicationRunning) {
    TestApp& pair = startApp("pair");
    const fs::path trace = root_ / "trace";
    setenv("INPUT_HELPER_TRACE", trace.c_str(), 1);
    const auto helper = startQuietHelper();
    unsetenv("INPUT_HELPER_TRACE");
    EXPECT_EQ(app(*helper, {{"cmd", "resolve"}, {"name", "pair windows"}})["pid"], pair.pid());

    XCloseDisplay(display_);
    display_ = nullptr;
    server_.reset();
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(ask(*helper, {{"cmd", "apps"}}), (json{{"ok", true}, {"apps", json::array()}}));
        EXPECT_EQ(app(*helper, {{"cmd", "frontmost"}}), json::object());
        EXPECT_EQ(app(*helper, {{"cmd", "appAt"}, {"x", 100}, {"y", 100}}), json::object());
        EXPECT_EQ(ask(*helper, {{"cmd", "secureFocus"}}), (json{{"ok", true}, {"secure", false}}));
    }
    EXPECT_EQ(helper->finish(), 0);
    EXPECT_EQ(readFile(errPath_), "");
    EXPECT_NE(readFile(trace).find(" x11 workspace display lost\n"), std::string::npos)
        << readFile(trace);
}

}  // namespace
