// A child process driven through its standard input and output, one line at a time.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

class ChildProcess {
public:
    // Starts `argv` with DISPLAY set to `display`; its standard error goes to /dev/null.
    ChildProcess(const std::vector<std::string>& argv, const std::string& display);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    void writeLine(const std::string& line);
    // The next line without its line feed; nothing at end of output or after `timeoutMs`.
    std::optional<std::string> readLine(int timeoutMs = 20000);
    // Writes a line and reads the line that answers it.
    std::optional<std::string> ask(const std::string& line, int timeoutMs = 20000);

    // Closes standard input and waits for the exit; answers the wait status.
    int finish();
    // Sends `signal` and waits for the end; answers the wait status.
    int kill(int signal);

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffered_;
    int status_ = 0;
    bool reaped_ = false;
    int reap();
};
