#include "platform/posix/termination_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/trace.h"

namespace platform::posix {

namespace {

int signalPipe[2] = {-1, -1};

void noteSignal(int signal) {
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &number, 1);
    errno = saved;
}

std::function<void(int)>& work() {
    static std::function<void(int)> cleanUp;
    return cleanUp;
}

}  // namespace

// Blocking the signals for a sigwait thread would hand the blocked mask on to every program the
// helper launches. So the handler only writes the signal's number into a pipe, and a thread of
// its own reads it, does the work and ends the process by the same signal.
void onTerminationSignal(std::function<void(int)> cleanUp) {
    const bool first = signalPipe[0] < 0;
    work() = std::move(cleanUp);
    if (!first) return;
    if (pipe2(signalPipe, O_CLOEXEC) != 0) return;
    std::thread([] {
        unsigned char number = 0;
        while (read(signalPipe[0], &number, 1) != 1) {
            if (errno != EINTR) return;
        }
        if (work()) work()(number);
        std::signal(number, SIG_DFL);
        raise(number);
        _exit(128 + number);
    }).detach();
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads of the request stream resume by themselves.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

void releaseAtEnd(void (*release)(), std::string_view server) {
    std::atexit(release);
    onTerminationSignal([release, server](int number) {
        if (tracing())
            trace(std::string(server) + " signal " + std::to_string(number) + ": releasing");
        release();
    });
}

}  // namespace platform::posix
