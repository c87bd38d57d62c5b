// A private headless sway for one test. sway refuses to run as root, so under root (as in CI) it
// runs as an ordinary user made for the tests; the test's own processes stay root and reach it
// through the socket paths. It ends with the test, by its pid. One that does not answer is started
// again, a few times at most.
#pragma once

#include <pwd.h>
#include <sys/types.h>

#include <memory>
#include <string>

#include "child_process.h"
#include "scratch_folder.h"

namespace support {

class SwaySession {
public:
    // `configuration` goes after the usual lines of sway's configuration.
    explicit SwaySession(const std::string& configuration = "");
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    static bool available();
    bool running() const { return !waylandDisplay_.empty(); }
    pid_t pid() const;
    // The compositor's socket, as an absolute path (what WAYLAND_DISPLAY may hold).
    const std::string& waylandDisplay() const { return waylandDisplay_; }
    const std::string& swaySocket() const { return swaySocket_; }

    // The environment of a Wayland client of this session: its sockets, a runtime folder of
    // the client's own, and no X display.
    EnvironmentChanges clientEnvironment() const;

    // The user sway runs as when the tests run as root.
    static constexpr const char* testUser = "input-helper-test";

private:
    bool start(const passwd* account, int attempt);

    ScratchFolder folder_;
    std::unique_ptr<ChildProcess> sway_;
    std::string waylandDisplay_;
    std::string swaySocket_;
};

}  // namespace support
