#include "wine_session.h"

#include "start_again.h"

namespace support {

namespace {

constexpr const char* wine = "/usr/bin/wine";

// Runs `argv` with its standard streams on /dev/null, so that what it leaves running holds no
// pipe of ours.
int runAwayFromPipes(std::vector<std::string> argv, const EnvironmentChanges& environment) {
    argv.insert(argv.begin(), {"/bin/sh", "-c", "exec \"$@\" </dev/null >/dev/null 2>&1", "sh"});
    return runToEnd(argv, "", environment).status;
}

}  // namespace

WineSession::WineSession() {
    const bool up = startAgainUntilUp("Xvfb", [this] {
        display_.reset();
        display_.emplace();
        return display_->running();
    });
    if (!up) {
        failure_ = "Xvfb did not start";
        return;
    }
    if (prefix_.path().empty()) {
        failure_ = "no scratch folder for the Wine prefix";
        return;
    }
    environment_ = {
        {"DISPLAY", display_->display()},
        {"WINEPREFIX", (prefix_ / "prefix").string()},
        {"WINEDEBUG", "-all"},
        // No offer to install Mono or Gecko, which would wait for an answer.
        {"WINEDLLOVERRIDES", "mscoree,mshtml="},
        {"WAYLAND_DISPLAY", std::nullopt},
    };
    const Run boot = runToEnd({wine, "wineboot", "--init"}, "", environment_);
    if (boot.status != 0) {
        failure_ = "wineboot failed: " + boot.err;
        return;
    }
    // wineboot returns before the prefix's first programs are done with it.
    runToEnd({"/usr/bin/wineserver", "--wait"}, "", environment_);
    // The first program of a server starts Wine's own services, which inherit its standard
    // streams and outlive it by seconds: a test reading a program's output to its end would wait
    // for them. So the server stays up while the tests run (and a minute after the last program,
    // should this one die) and the services start here, holding nothing of the tests.
    if (runAwayFromPipes({"/usr/bin/wineserver", "--persistent=60"}, environment_) != 0 ||
        runAwayFromPipes({wine, "cmd.exe", "/c", "exit"}, environment_) != 0) {
        failure_ = "Wine's services did not start";
    }
}

WineSession::~WineSession() {
    if (!environment_.empty()) runToEnd({"/usr/bin/wineserver", "--kill"}, "", environment_);
}

std::vector<std::string> WineSession::command(const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{wine, program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

WineSession& wineSession() {
    static WineSession session;
    return session;
}

WineChild::WineChild(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments)
    : child_(wineSession().command(program, arguments), wineSession().environment()) {}

nlohmann::json WineChild::read(int timeoutMs) {
    const std::optional<std::string> line = child_.readLine(timeoutMs);
    if (!line) return nullptr;
    return nlohmann::json::parse(*line, nullptr, false);
}

nlohmann::json WineChild::ask(const std::string& line, int timeoutMs) {
    child_.writeLine(line);
    return read(timeoutMs);
}

std::filesystem::path windowsBuild(const std::string& relative) {
    return std::filesystem::path(WINDOWS_BUILD) / relative;
}

}  // namespace support
