// A child process driven through its standard input and output, as a parent application drives
// the helper: lines written to its stdin, lines read from its stdout with a deadline, ended by
// closing its input or by a signal to its pid.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace support {

// Changes to the child's environment: a value sets the variable, nothing unsets it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

class ChildProcess {
public:
    enum class Errors { discarded, kept };

    // Starts argv[0] with argv. Its standard error goes to /dev/null unless kept, when
    // `errors()` gives what it wrote once it has ended.
    explicit ChildProcess(const std::vector<std::string>& argv,
                          const EnvironmentChanges& environment = {},
                          Errors errors = Errors::discarded);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Writes bytes as they are; answers false once the child no longer reads them.
    bool write(const std::string& data);
    void writeLine(const std::string& line);
    void closeInput();
    // Closes the reading end of the child's stdout, as a parent that has gone away would.
    void closeOutput();

    // The next line without its line feed; nothing at end of output or after `timeoutMs`.
    std::optional<std::string> readLine(int timeoutMs = 20000);
    // Writes a line and reads the line that answers it.
    std::optional<std::string> ask(const std::string& line, int timeoutMs = 20000);
    // Everything still to come on stdout, until the child closes it.
    std::string readToEnd();

    // Whether the child has ended, without waiting; `finish()` then answers its status.
    bool exited();
    // Closes standard input and waits for the exit; answers the wait status.
    int finish();
    // Sends `signal` and waits for the end; answers the wait status.
    int kill(int signal);
    // What the child wrote on standard error, when kept; read to the end once it has exited.
    const std::string& errors();

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string buffered_;
    std::string errors_;
    int status_ = 0;
    bool reaped_ = false;
    int reap();
};

// Puts `fd` at `target` for a program about to be executed, without close-on-exec. Only
// async-signal-safe calls: for the child between fork and execve.
void placeDescriptor(int fd, int target);

// The built helper, or `path`, with `input` written to it and its stdin closed, and everything it
// wrote on stdout and stderr until it ended.
struct Run {
    std::string out;
    std::string err;
    int status = -1;  // the raw wait status
};
Run runToEnd(const std::vector<std::string>& argv, const std::string& input,
             const EnvironmentChanges& environment = {});

}  // namespace support
