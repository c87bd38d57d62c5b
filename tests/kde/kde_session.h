// A private headless KWin for one test, on a session bus of its own (dbus-run-session), with an
// IBus daemon whose Wayland input method (ibus-wayland) KWin starts as its own. It ends with the
// test, by KWin's pid. One that does not come up is started again, a few times at most.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "scratch_folder.h"

namespace support {

class KdeSession {
public:
    struct Options {
        // An installed desktop entry names the helper for KWin's fake input.
        bool grantsHelper = true;
        // The user's keyboard layout, as Plasma's settings give it to KWin.
        std::string layout = "us";
        // KWin starts IBus's Wayland input method, which hands the windows' text input to IBus.
        bool inputMethod = true;
    };
    KdeSession() : KdeSession(Options{}) {}
    explicit KdeSession(Options options);
    ~KdeSession();
    KdeSession(const KdeSession&) = delete;
    KdeSession& operator=(const KdeSession&) = delete;

    static bool available();
    bool running() const { return !bus_.empty(); }

    // The environment of a client of this session: its bus, its Wayland socket, its runtime and
    // home folders (IBus finds its daemon's address under the home folder), no X display.
    EnvironmentChanges clientEnvironment() const;

    // What the GNOME tests' session_tools.py answers here.
    std::string tool(const std::vector<std::string>& arguments) const;
    // The IBus daemon's global engine, "" for none.
    std::string ibusEngine() const { return tool({"engine"}); }

private:
    bool start(int attempt);
    void stop();

    Options options_;
    ScratchFolder folder_;
    std::unique_ptr<ChildProcess> session_;
    pid_t kwin_ = -1;
    pid_t ibus_ = -1;
    std::string bus_;
    std::string runtime_;
    std::string home_;
};

}  // namespace support
