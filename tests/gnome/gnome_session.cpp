/*
 * Runs a headless GNOME Shell in folders of its own and tears it down again. The constructor calls
 * the start routine until one attempt comes up; each attempt first stops whatever the last one
 * left, then launches the session and polls it until the IBus engine answers. The bus address
 * doubles as the sign of success: it is filled during the polling, cleared on failure, and used by
 * the environment handed to clients and to the Python tool.
 */
#include "gnome_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "start_again.h"
#include "wait_until.h"

namespace support {

namespace {

namespace fs = std::filesystem;

constexpr const char* shellPath = "/usr/bin/gnome-shell";

// A missing or empty file gives "", so start() can poll for files the session has yet to write.
std::string firstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The IBus daemon the shell started, from the address file it writes in the home folder.
pid_t ibusDaemon(const fs::path& home) {
    // With the error code, a folder that does not exist makes the loop run zero times instead of
    // throwing.
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(home / ".config/ibus/bus", error)) {
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            // 16 is the length of "IBUS_DAEMON_PID=", so "IBUS_DAEMON_PID=4321" gives 4321.
            if (line.rfind("IBUS_DAEMON_PID=", 0) == 0) return std::atoi(line.c_str() + 16);
        }
    }
    return -1;
}

}  // namespace

bool GnomeSession::available() {
    return access(shellPath, X_OK) == 0 && access("/usr/bin/pipewire", X_OK) == 0 &&
           access("/usr/bin/ibus-daemon", X_OK) == 0;
}

GnomeSession::GnomeSession() {
    if (!available() || folder_.path().empty()) return;
    int attempt = 0;
    // Counted from 1, each attempt gets a folder of its own, so a socket or address file of a
    // failed one is never taken for the new one's.
    startAgainUntilUp("gnome-shell", [&] { return start(++attempt); });
}

GnomeSession::~GnomeSession() { stop(); }

// The shell first: its end ends the session bus and the PipeWire and system bus daemons. The
// IBus daemon it started outlives it, and is ended by its pid.
void GnomeSession::stop() {
    // When start() calls this, home_ still names the previous attempt's folder.
    const pid_t ibus = home_.empty() ? -1 : ibusDaemon(home_);
    // The pid must be positive: kill() with 0 or -1 would signal a whole group of processes, the
    // test among them.
    if (shell_ > 0) kill(shell_, SIGTERM);
    if (session_ && session_->started()) {
        if (!waitUntil([&] { return session_->exited(); }, std::chrono::seconds(5))) {
            if (shell_ > 0) kill(shell_, SIGKILL);
            session_->kill(SIGKILL);
        }
    }
    session_.reset();
    shell_ = -1;
    if (ibus > 0) kill(ibus, SIGTERM);
}

bool GnomeSession::start(int attempt) {
    stop();
    bus_.clear();
    const fs::path folder = folder_ / ("session-" + std::to_string(attempt));
    runtime_ = folder / "runtime";
    home_ = folder / "home";
    fs::create_directories(runtime_);
    fs::create_directories(home_);
    chmod(runtime_.c_str(), 0700);
    // The death signal ends the session even when the test process dies without running the
    // destructor.
    session_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/setpriv", "--pdeathsig", "TERM", "--",
                                 "/usr/bin/dbus-run-session", "--", GNOME_SESSION_SCRIPT,
                                 folder.string(), shellPath, "--headless", "--wayland", "--no-x11",
                                 "--virtual-monitor", "1280x800"},
        EnvironmentChanges{{"XDG_RUNTIME_DIR", runtime_},
                           {"HOME", home_},
                           {"XDG_CONFIG_HOME", std::nullopt},
                           {"XDG_CACHE_HOME", std::nullopt},
                           {"XDG_DATA_HOME", std::nullopt},
                           {"XDG_STATE_HOME", std::nullopt},
                           {"DISPLAY", std::nullopt},
                           {"WAYLAND_DISPLAY", std::nullopt},
                           {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}});
    if (!session_->started()) return false;
    // Up once the shell answers on Wayland, its remote-desktop service is on the bus, and the
    // IBus daemon it started has its global engine.
    const bool up = waitUntil(
        [&] {
            if (session_->exited()) return false;
            if (!fs::exists(fs::path(runtime_) / "wayland-0")) return false;
            // Stored in the member at once, as tool() below reaches the bus through it.
            bus_ = firstLine(folder / "session-bus");
            if (bus_.empty()) return false;
            return tool({"engine"}) == "xkb:us::eng";
        },
        std::chrono::seconds(20));
    // Read even after a failed attempt, so that the next stop() can end that shell; no file gives
    // 0, which counts as no shell.
    shell_ = std::atoi(firstLine(folder / "shell-pid").c_str());
    if (!up) bus_.clear();
    return up;
}

// Blocks the caller for the whole duration.
void GnomeSession::stallShell(std::chrono::milliseconds duration) const {
    if (shell_ <= 0) return;
    kill(shell_, SIGSTOP);
    std::this_thread::sleep_for(duration);
    kill(shell_, SIGCONT);
}

EnvironmentChanges GnomeSession::clientEnvironment() const {
    return {{"WAYLAND_DISPLAY", "wayland-0"},
            {"XDG_RUNTIME_DIR", runtime_},
            {"HOME", home_},
            {"DBUS_SESSION_BUS_ADDRESS", bus_},
            {"XDG_CONFIG_HOME", std::nullopt},
            {"XDG_STATE_HOME", std::nullopt},
            {"GDK_BACKEND", "wayland"},
            {"SWAYSOCK", std::nullopt},
            {"DISPLAY", std::nullopt}};
}

std::string GnomeSession::tool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"/usr/bin/python3", GNOME_SESSION_TOOLS};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    EnvironmentChanges environment = clientEnvironment();
    if (bus_.empty()) environment["DBUS_SESSION_BUS_ADDRESS"] = std::nullopt;
    // Only the output counts: the trailing newline goes, so that start() can compare the engine's
    // name exactly.
    std::string out = runToEnd(argv, "", environment).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace support
