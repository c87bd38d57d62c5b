#include "platform/parent.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/posix/termination_posix.h"
#include "platform/trace.h"

namespace platform {

namespace {

bool isPipeOrSocket(int fd) {
    struct stat about {};
    return fstat(fd, &about) == 0 && (S_ISFIFO(about.st_mode) || S_ISSOCK(about.st_mode));
}

}  // namespace

void endWhenParentIsGone() {
    if (!isPipeOrSocket(STDIN_FILENO) || !isPipeOrSocket(STDOUT_FILENO)) return;
    std::thread([] {
        // Asked for no events, poll tells only what it always tells: POLLHUP on the input once
        // no one can write to it, POLLERR on the output once no one reads it. An end found gone
        // is taken out (a negative fd is skipped), or poll would return at once ever after.
        pollfd ends[2] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}};
        int open = 2;
        while (open > 0) {
            if (poll(ends, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            for (pollfd& end : ends) {
                if (end.fd >= 0 && (end.revents & (POLLHUP | POLLERR)) != 0) {
                    end.fd = -1;
                    --open;
                }
            }
        }
        if (tracing()) trace("parent gone: no one writes requests or reads replies");
        posix::endAfterTerminationWork();
    }).detach();
}

}  // namespace platform
