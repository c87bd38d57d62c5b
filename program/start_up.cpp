#include "program/start_up.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#endif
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
#ifndef _WIN32
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number, which is this one, since those below it are open by now.
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
#endif
}

void passStreamsAsBytes() {
#ifdef _WIN32
    _setmode(STDIN_FILENO, _O_BINARY);
    _setmode(STDOUT_FILENO, _O_BINARY);
    _setmode(STDERR_FILENO, _O_BINARY);
#endif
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
#ifdef _WIN32
    if (const int null = open("NUL", O_WRONLY | O_NOINHERIT); null >= 0) {
#else
    if (const int null = open("/dev/null", O_WRONLY | O_CLOEXEC); null >= 0) {
#endif
        dup2(null, STDERR_FILENO);
        if (null != STDERR_FILENO) close(null);
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
#ifndef _WIN32
    // A parent that closes its end must not kill the helper mid-reply: the failed write ends
    // the loop instead. (Windows has no such signal: the write fails.)
    std::signal(SIGPIPE, SIG_IGN);
#endif
    input::source = platform::createEventSource();
    input::buildKeyCodes();
}

}  // namespace program
