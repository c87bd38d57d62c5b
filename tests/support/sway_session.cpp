#include "sway_session.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "start_again.h"
#include "wait_until.h"

namespace support {

namespace {

namespace fs = std::filesystem;

constexpr const char* swayPath = "/usr/bin/sway";

// One output the size of a small screen; windows without borders, so that a window's place is
// its contents' place; focus that stays where it is put, whatever the pointer does.
constexpr const char* config =
    "output HEADLESS-1 resolution 1280x800 position 0 0\n"
    "default_border none\n"
    "default_floating_border none\n"
    "focus_follows_mouse no\n"
    "mouse_warping none\n"
    "xwayland disable\n";

// Makes the test user the first time; parallel tests may race to do it, and one of them wins.
const passwd* testAccount() {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (const passwd* account = getpwnam(SwaySession::testUser)) return account;
        runToEnd({"/usr/sbin/useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                  "--shell", "/usr/sbin/nologin", SwaySession::testUser},
                 "");
        if (const passwd* account = getpwnam(SwaySession::testUser)) return account;
        usleep(200000);
    }
    return nullptr;
}

// The compositor's sockets in its runtime folder: "wayland-N" beside its lock, and sway's IPC
// socket.
struct Sockets {
    std::string display;
    std::string ipc;
};
Sockets socketsIn(const fs::path& runtime) {
    Sockets found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(runtime, error)) {
        const std::string name = entry.path().filename();
        if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) {
            found.display = entry.path();
        } else if (name.rfind("sway-ipc.", 0) == 0) {
            found.ipc = entry.path();
        }
    }
    return found;
}

}  // namespace

bool SwaySession::available() { return access(swayPath, X_OK) == 0; }

SwaySession::SwaySession(const std::string& configuration) {
    if (!available() || folder_.path().empty()) return;
    fs::create_directory(folder_ / "client-runtime");
    chmod((folder_ / "client-runtime").c_str(), 0700);
    std::ofstream(folder_ / "config") << config << configuration;
    const passwd* account = nullptr;
    if (geteuid() == 0) {
        account = testAccount();
        if (!account) return;
        // The user reaches its own folder and the configuration through ours; the test's own
        // processes, root, reach everything.
        chmod(folder_.path().c_str(), 0711);
        chmod((folder_ / "config").c_str(), 0644);
    }
    int attempt = 0;
    startAgainUntilUp("sway", [&] { return start(account, ++attempt); });
}

bool SwaySession::start(const passwd* account, int attempt) {
    if (sway_ && sway_->started()) sway_->kill(SIGTERM);
    sway_.reset();
    // A runtime folder of each attempt's own, free of what an earlier one left there.
    const fs::path runtime = folder_ / ("sway-runtime-" + std::to_string(attempt));
    fs::create_directory(runtime);
    // sway goes with the test, also when the test crashes.
    std::vector<std::string> argv = {"/usr/bin/setpriv", "--pdeathsig", "TERM"};
    if (account) {
        if (chown(runtime.c_str(), account->pw_uid, account->pw_gid) != 0) return false;
        argv.insert(argv.end(), {"--reuid=" + std::to_string(account->pw_uid),
                                 "--regid=" + std::to_string(account->pw_gid), "--clear-groups"});
    }
    argv.insert(argv.end(), {"--", swayPath, "-c", folder_ / "config"});
    chmod(runtime.c_str(), 0700);
    sway_ = std::make_unique<ChildProcess>(argv,
                                           EnvironmentChanges{{"XDG_RUNTIME_DIR", runtime.string()},
                                                              {"HOME", folder_.path().string()},
                                                              {"WLR_BACKENDS", "headless"},
                                                              {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                                              {"WLR_RENDERER", "pixman"},
                                                              {"WAYLAND_DISPLAY", std::nullopt},
                                                              {"DISPLAY", std::nullopt},
                                                              {"SWAYSOCK", std::nullopt}});
    if (!sway_->started()) return false;
    // The IPC socket comes once the outputs are set up, after the Wayland socket, and answers
    // once the event loop runs. A termination signal before that is lost: sway would then
    // never end, so one that did not answer is killed.
    Sockets sockets;
    if (!waitUntil([&] {
            sockets = socketsIn(runtime);
            return !sockets.display.empty() && !sockets.ipc.empty() &&
                   runToEnd({"/usr/bin/swaymsg", "-s", sockets.ipc, "-t", "get_version"}, "")
                           .status == 0;
        })) {
        sway_->kill(SIGKILL);
        sway_.reset();
        return false;
    }
    waylandDisplay_ = sockets.display;
    swaySocket_ = sockets.ipc;
    return true;
}

SwaySession::~SwaySession() {
    if (sway_ && sway_->started()) sway_->kill(SIGTERM);
}

pid_t SwaySession::pid() const { return sway_ ? sway_->pid() : -1; }

EnvironmentChanges SwaySession::clientEnvironment() const {
    return {{"WAYLAND_DISPLAY", waylandDisplay_},
            {"SWAYSOCK", swaySocket_},
            {"XDG_RUNTIME_DIR", (folder_ / "client-runtime").string()},
            {"GDK_BACKEND", "wayland"},
            {"DISPLAY", std::nullopt}};
}

}  // namespace support
