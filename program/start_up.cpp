#include "program/start_up.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "input/keys.h"
#include "input/post.h"
#include "platform/trace.h"

namespace program {

void openClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number, which is this one, since those below it are open by now.
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

bool startTracing(const std::optional<std::string>& path) {
    const char* variable = std::getenv("INPUT_HELPER_TRACE");
    const char* text = std::getenv("INPUT_HELPER_TRACE_TEXT");
    const bool showText = text && std::string_view(text) == "1";
    if (path) return platform::startTrace(*path, showText);
    if (variable && *variable) platform::startTrace(variable, showText);
    return true;
}

void startUp() {
    // Nothing of the helper's reaches standard error, also not what a system library might print
    // there (Xlib does when a display refuses the connection).
    if (const int null = open("/dev/null", O_WRONLY | O_CLOEXEC); null >= 0) {
        dup2(null, STDERR_FILENO);
        if (null != STDERR_FILENO) close(null);
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A parent that closes its end must not kill the helper mid-reply: the failed write ends
    // the loop instead.
    std::signal(SIGPIPE, SIG_IGN);
    input::source = platform::createEventSource();
    input::buildKeyCodes();
}

}  // namespace program
