#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace support {

namespace {

std::vector<std::string> environmentWith(const EnvironmentChanges& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!changes.count(text.substr(0, text.find('=')))) entries.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (value) entries.push_back(name + "=" + *value);
    }
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Reads what is there; false at the end or on an error.
bool readSome(int fd, std::string& into) {
    char chunk[65536];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) return false;
    into.append(chunk, static_cast<std::size_t>(n));
    return true;
}

// A pipe whose ends close on execve. Linux makes it so at once (pipe2), so that no child forked by
// another thread in between inherits the ends; macOS has no pipe2, and the tests there fork from
// one thread at a time.
bool closedOnExecPipe(int ends[2]) {
#if defined(__linux__)
    return pipe2(ends, O_CLOEXEC) == 0;
#else
    if (pipe(ends) != 0) return false;
    for (int i = 0; i < 2; ++i) fcntl(ends[i], F_SETFD, FD_CLOEXEC);
    return true;
#endif
}

}  // namespace

void placeDescriptor(int fd, int target) {
    // dup2 onto its own number would leave close-on-exec set, and execve would close it: a pipe
    // lands on 0, 1 or 2 when the parent runs with that one closed.
    if (fd == target) {
        fcntl(fd, F_SETFD, 0);
    } else {
        dup2(fd, target);
    }
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const EnvironmentChanges& environment, Errors errors) {
    // Writing to a child that has gone must fail, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    int toChild[2], fromChild[2], errFromChild[2] = {-1, -1};
    if (!closedOnExecPipe(toChild)) return;
    if (!closedOnExecPipe(fromChild) ||
        (errors == Errors::kept && !closedOnExecPipe(errFromChild))) {
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
        return;
    }
    // Built before the fork: the child may only make async-signal-safe calls.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environmentWith(environment);
    std::vector<char*> argp = pointers(args), envp = pointers(env);
    pid_ = fork();
    if (pid_ == 0) {
        placeDescriptor(toChild[0], 0);
        placeDescriptor(fromChild[1], 1);
        if (errors == Errors::kept) {
            placeDescriptor(errFromChild[1], 2);
        } else {
            placeDescriptor(open("/dev/null", O_WRONLY | O_CLOEXEC), 2);
        }
        // Ignored signals stay ignored across execve: the child starts with SIGPIPE as a parent
        // application would start it, so that it has to ignore it itself.
        std::signal(SIGPIPE, SIG_DFL);
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    if (errFromChild[1] >= 0) close(errFromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    err_ = errFromChild[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !reaped_) kill(SIGKILL);
    for (int fd : {in_, out_, err_}) {
        if (fd >= 0) close(fd);
    }
}

bool ChildProcess::write(const std::string& data) {
    std::size_t done = 0;
    while (in_ >= 0 && done < data.size()) {
        const ssize_t n = ::write(in_, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return in_ >= 0;
}

void ChildProcess::writeLine(const std::string& line) { write(line + "\n"); }

void ChildProcess::closeInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
}

void ChildProcess::closeOutput() {
    if (out_ >= 0) close(out_);
    out_ = -1;
}

std::optional<std::string> ChildProcess::readLine(int timeoutMs) {
    for (;;) {
        const std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        pollfd ready{out_, POLLIN, 0};
        if (out_ < 0 || poll(&ready, 1, timeoutMs) <= 0) return std::nullopt;
        if (!readSome(out_, buffered_)) return std::nullopt;
    }
}

std::optional<std::string> ChildProcess::ask(const std::string& line, int timeoutMs) {
    writeLine(line);
    return readLine(timeoutMs);
}

std::string ChildProcess::readToEnd() {
    std::string all = std::move(buffered_);
    buffered_.clear();
    // A kept standard error is read alongside: a child that fills that pipe would otherwise wait
    // for it to drain, and its stdout would never end.
    pollfd ready[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    std::string* sinks[2] = {&all, &errors_};
    while (ready[0].fd >= 0) {
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (ready[i].fd >= 0 && ready[i].revents && !readSome(ready[i].fd, *sinks[i])) {
                ready[i].fd = -1;
            }
        }
    }
    return all;
}

int ChildProcess::reap() {
    if (!reaped_ && pid_ > 0) {
        while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }
    return status_;
}

bool ChildProcess::exited() {
    if (!reaped_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return reaped_;
}

int ChildProcess::finish() {
    closeInput();
    return reap();
}

int ChildProcess::kill(int signal) {
    if (pid_ > 0 && !reaped_) ::kill(pid_, signal);
    return reap();
}

const std::string& ChildProcess::errors() {
    while (err_ >= 0 && readSome(err_, errors_)) {
    }
    return errors_;
}

Run runToEnd(const std::vector<std::string>& argv, const std::string& input,
             const EnvironmentChanges& environment) {
    ChildProcess child{argv, environment, ChildProcess::Errors::kept};
    Run run;
    if (!child.started()) return run;
    // Written from another thread, so that a child that answers while it reads never blocks on
    // a full pipe of replies.
    std::thread writer([&child, &input] {
        child.write(input);
        child.closeInput();
    });
    run.out = child.readToEnd();
    writer.join();
    run.status = child.finish();
    run.err = child.errors();
    return run;
}

}  // namespace support
