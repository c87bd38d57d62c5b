#include "program/start_up.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "input/keys.h"
#include "input/post.h"
#include "platform/trace.h"

namespace program {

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
