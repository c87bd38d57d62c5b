#include "x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "start_again.h"

namespace support {

namespace {
constexpr const char* xvfb = "/usr/bin/Xvfb";
}

bool XServer::available() { return access(xvfb, X_OK) == 0; }

XServer::XServer(const std::vector<std::string>& extraArguments) {
    // -noreset: the server keeps its keymap when the last client leaves, as a desktop does.
    std::vector<std::string> argv{xvfb,           "-displayfd", "3",   "-screen", "0",
                                  "1280x1024x24", "-nolisten",  "tcp", "-noreset"};
    argv.insert(argv.end(), extraArguments.begin(), extraArguments.end());
    startAgainUntilUp("Xvfb", [&] { return start(argv); });
}

bool XServer::start(std::vector<std::string> argv) {
    stop();
    // Built before the fork: the child may only make async-signal-safe calls.
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
        placeDescriptor(ready[1], 3);
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        for (int fd : {0, 1, 2}) placeDescriptor(null, fd);
        execv(xvfb, args.data());
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    for (;;) {
        pollfd wait{ready[0], POLLIN, 0};
        if (poll(&wait, 1, 10000) <= 0) break;
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(ready[0]);
    if (!number.empty()) display_ = ":" + number;
    return running();
}

void XServer::stop() {
    display_.clear();
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

XServer::~XServer() { stop(); }

}  // namespace support
