// A private Xvfb for one test: it picks a free display itself and ends with the test. One that
// does not tell its display is started again, a few times at most.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "child_process.h"

namespace support {

class XServer {
public:
    // `extraArguments` go to Xvfb after the usual ones.
    explicit XServer(const std::vector<std::string>& extraArguments = {});
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    static bool available();
    bool running() const { return !display_.empty(); }
    // ":N"
    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }

private:
    bool start(std::vector<std::string> argv);
    void stop();

    pid_t pid_ = -1;
    std::string display_;
};

// The environment change that puts a child on `display`.
inline EnvironmentChanges onDisplay(const std::string& display) { return {{"DISPLAY", display}}; }

}  // namespace support
