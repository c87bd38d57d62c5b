#include "wine_session.h"

#include "start_again.h"

namespace support {

namespace {

constexpr const char* wine = "/usr/bin/wine";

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
