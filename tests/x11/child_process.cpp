/*
 * Runs a program with one pipe into its standard input and another out of its standard output, and
 * exchanges lines over them. Output read past a line stays buffered for the next read. Both ways
 * of ending the child go through one wait, whose status is kept, so ending it twice is harmless.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& display) {
    int toChild[2], fromChild[2];
    // Close-on-exec keeps these ends out of children started later; a stray copy of the write end
    // would keep finish() from signalling end of input.
    if (pipe2(toChild, O_CLOEXEC) != 0) return;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        setenv("DISPLAY", display.c_str(), 1);
        execv(args[0], args.data());
        _exit(127);
    }
    // With the parent's copy of the write end gone, reading reaches end of output once the child's
    // side closes.
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !reaped_) kill(SIGKILL);
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
}

void ChildProcess::writeLine(const std::string& line) {
    const std::string data = line + "\n";
    std::size_t done = 0;
    while (in_ >= 0 && done < data.size()) {
        const ssize_t n = write(in_, data.data() + done, data.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::optional<std::string> ChildProcess::readLine(int timeoutMs) {
    for (;;) {
        // For buffered "a\nb", this returns "a" and keeps "b".
        const std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        pollfd ready{out_, POLLIN, 0};
        // The timeout restarts with each chunk, and a partial line stays buffered.
        if (poll(&ready, 1, timeoutMs) <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffered_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> ChildProcess::ask(const std::string& line, int timeoutMs) {
    writeLine(line);
    return readLine(timeoutMs);
}

int ChildProcess::reap() {
    if (!reaped_ && pid_ > 0) {
        while (waitpid(pid_, &status_, 0) < 0) {
        }
        reaped_ = true;
    }
    return status_;
}

int ChildProcess::finish() {
    if (in_ >= 0) close(in_);
    in_ = -1;
    return reap();
}

int ChildProcess::kill(int signal) {
    // Once reaped, the pid may belong to another process.
    if (pid_ > 0 && !reaped_) ::kill(pid_, signal);
    return reap();
}
