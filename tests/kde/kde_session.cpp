#include "kde_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <utility>

#include "start_again.h"
#include "wait_until.h"

namespace support {

namespace {

namespace fs = std::filesystem;

constexpr const char* kwinPath = "/usr/bin/kwin_wayland";
constexpr const char* inputMethodPath = "/usr/libexec/ibus-wayland";
constexpr const char* socketName = "wayland-kde";

std::string firstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Whether KWin has started its input method: a child of its own running ibus-wayland.
bool inputMethodRuns(pid_t kwin) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        std::ifstream in(entry.path() / "stat");
        std::string pid, name, state;
        pid_t parent = 0;
        if (in >> pid >> name >> state >> parent && parent == kwin && name == "(ibus-wayland)")
            return true;
    }
    return false;
}

}  // namespace

bool KdeSession::available() {
    return access(kwinPath, F_OK) == 0 && access(inputMethodPath, X_OK) == 0 &&
           access("/usr/bin/ibus-daemon", X_OK) == 0;
}

KdeSession::KdeSession(Options options) : options_(std::move(options)) {
    if (!available() || folder_.path().empty()) return;
    int attempt = 0;
    startAgainUntilUp("kwin_wayland", [&] { return start(++attempt); });
}

KdeSession::~KdeSession() { stop(); }

// KWin first: its end ends the session bus and, by its parent's death, the IBus daemon, which is
// ended by its pid too.
void KdeSession::stop() {
    if (kwin_ > 0) kill(kwin_, SIGTERM);
    if (session_ && session_->started()) {
        if (!waitUntil([&] { return session_->exited(); }, std::chrono::seconds(5))) {
            if (kwin_ > 0) kill(kwin_, SIGKILL);
            session_->kill(SIGKILL);
        }
    }
    session_.reset();
    kwin_ = -1;
    if (ibus_ > 0) kill(ibus_, SIGTERM);
    ibus_ = -1;
}

bool KdeSession::start(int attempt) {
    stop();
    bus_.clear();
    const fs::path folder = folder_ / ("session-" + std::to_string(attempt));
    runtime_ = folder / "runtime";
    home_ = folder / "home";
    fs::create_directories(runtime_);
    fs::create_directories(home_);
    fs::create_directories(folder / "share/applications");
    chmod(runtime_.c_str(), 0700);
    // Debian installs kwin_wayland with a file capability (to raise its scheduling limits), and
    // a container that may not grant it refuses to run the file at all: a copy without the
    // capability runs the same compositor.
    const fs::path kwin = folder / "kwin_wayland";
    fs::copy_file(kwinPath, kwin, fs::copy_options::overwrite_existing);
    fs::permissions(kwin, fs::perms::owner_all);
    // KWin reads the entries in its own data folders; this one names the helper as a package
    // installs it.
    if (options_.grantsHelper) {
        std::ofstream(folder / "share/applications/input-helper.desktop")
            << "[Desktop Entry]\nType=Application\nName=input-helper\nExec=" << HELPER_PATH
            << "\nNoDisplay=true\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n";
    }
    fs::create_directories(fs::path(home_) / ".config");
    std::ofstream(fs::path(home_) / ".config/kxkbrc")
        << "[Layout]\nLayoutList=" << options_.layout << "\nUse=true\n";
    std::vector<std::string> argv = {"/usr/bin/setpriv", "--pdeathsig", "TERM", "--",
                                     "/usr/bin/dbus-run-session", "--", KDE_SESSION_SCRIPT,
                                     folder.string(), socketName, kwin.string(), "--virtual",
                                     "--no-lockscreen", "--socket", socketName, "--width", "1280",
                                     "--height", "800"};
    if (options_.inputMethod) {
        argv.push_back("--inputmethod");
        argv.push_back(inputMethodPath);
    }
    session_ = std::make_unique<ChildProcess>(
        argv,
        EnvironmentChanges{{"XDG_RUNTIME_DIR", runtime_},
                           {"HOME", home_},
                           {"XDG_DATA_DIRS", (folder / "share").string() + ":/usr/share"},
                           {"XDG_CONFIG_HOME", std::nullopt},
                           {"XDG_CACHE_HOME", std::nullopt},
                           {"XDG_DATA_HOME", std::nullopt},
                           {"XDG_STATE_HOME", std::nullopt},
                           {"DISPLAY", std::nullopt},
                           {"WAYLAND_DISPLAY", std::nullopt},
                           {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}});
    if (!session_->started()) return false;
    // Up once KWin listens, the IBus daemon has its global engine, and KWin has started the
    // input method that hands the windows' text input to that daemon.
    const bool up = waitUntil(
        [&] {
            if (session_->exited()) return false;
            if (!fs::exists(fs::path(runtime_) / socketName)) return false;
            bus_ = firstLine(folder / "session-bus");
            if (bus_.empty()) return false;
            kwin_ = std::atoi(firstLine(folder / "kwin-pid").c_str());
            ibus_ = std::atoi(firstLine(folder / "ibus-pid").c_str());
            return (!options_.inputMethod || inputMethodRuns(kwin_)) &&
                   tool({"engine"}) == "xkb:us::eng";
        },
        std::chrono::seconds(20));
    if (!up) bus_.clear();
    return up;
}

EnvironmentChanges KdeSession::clientEnvironment() const {
    return {{"WAYLAND_DISPLAY", socketName},
            {"XDG_RUNTIME_DIR", runtime_},
            {"HOME", home_},
            {"DBUS_SESSION_BUS_ADDRESS", bus_},
            {"XDG_CONFIG_HOME", std::nullopt},
            {"XDG_STATE_HOME", std::nullopt},
            {"GDK_BACKEND", "wayland"},
            {"QT_QPA_PLATFORM", "wayland"},
            {"SWAYSOCK", std::nullopt},
            {"DISPLAY", std::nullopt}};
}

std::string KdeSession::tool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"/usr/bin/python3", KDE_SESSION_TOOLS};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    EnvironmentChanges environment = clientEnvironment();
    if (bus_.empty()) environment["DBUS_SESSION_BUS_ADDRESS"] = std::nullopt;
    std::string out = runToEnd(argv, "", environment).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace support
