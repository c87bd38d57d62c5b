#include "program/start_up.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "input/keys.h"
#include "input/post.h"

namespace program {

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
