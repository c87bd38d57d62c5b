#include "protocol/loop.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string_view>

#include "input/keys.h"
#include "input/post.h"
#include "protocol/commands.h"
#include "protocol/reply.h"
#include "protocol/request.h"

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
    source = platform::createEventSource();
    buildKeyCodes();
}

namespace {

struct Line {
    char* data = nullptr;
    std::size_t capacity = 0;
    ~Line() { std::free(data); }
};

}  // namespace

int runLoop(std::FILE* in) {
    Line buffer;
    for (;;) {
        const ssize_t read = ::getline(&buffer.data, &buffer.capacity, in);
        if (read < 0) return 0;
        std::string_view line{buffer.data, static_cast<std::size_t>(read)};
        if (!line.empty() && line.back() == '\n') {
            line.remove_suffix(1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        }
        std::optional<json> request = parseRequest(line);
        if (!request) continue;
        if (!reply(handleRequest(std::move(*request)))) return 0;
    }
}
