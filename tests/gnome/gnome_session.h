// A private headless GNOME Shell for one test, on a session bus of its own (dbus-run-session),
// with the IBus daemon the shell starts and a PipeWire daemon for mutter's screen casts. It ends
// with the test, by the shell's pid. One that does not come up is started again, a few times at
// most.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

#include "child_process.h"
#include "scratch_folder.h"

namespace support {

class GnomeSession {
public:
    GnomeSession();
    ~GnomeSession();
    GnomeSession(const GnomeSession&) = delete;
    GnomeSession& operator=(const GnomeSession&) = delete;

    static bool available();
    bool running() const { return !bus_.empty(); }

    // The environment of a client of this session: its buses, its Wayland socket, its runtime
    // and home folders (IBus finds its daemon's address under the home folder), no X display.
    EnvironmentChanges clientEnvironment() const;

    // What session_tools.py answers.
    std::string tool(const std::vector<std::string>& arguments) const;
    // The IBus daemon's global engine, "" for none.
    std::string ibusEngine() const { return tool({"engine"}); }

    // Stops the shell for a while, as a busy shell that handles nothing meanwhile, then lets it
    // go on with everything that came.
    void stallShell(std::chrono::milliseconds duration) const;

private:
    bool start(int attempt);
    void stop();

    ScratchFolder folder_;
    std::unique_ptr<ChildProcess> session_;
    pid_t shell_ = -1;
    std::string bus_;
    std::string runtime_;
    std::string home_;
};

}  // namespace support
