#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/replies.h"

namespace platform {

bool replyReaderGone() {
    // POLLERR and POLLHUP are reported whatever is asked for; POLLOUT is asked for because some
    // systems watch nothing at all for a descriptor asked for no event. A pipe's writer sees
    // POLLERR once the reading end has closed.
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    int ready = 0;
    do {
        ready = poll(&out, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (out.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

}  // namespace platform
