// Starting a program detached from the helper. The first child starts a session of its own and
// forks the program, then ends at once; the helper reaps it, and the program, parented by the
// system from then on, can never become the helper's zombie. A close-on-exec pipe carries the
// program's exec error back, or closes empty when the exec succeeded.
#include "platform/freedesktop/launch.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <system_error>
#include <thread>

extern char** environ;

namespace platform::freedesktop {

namespace {

// Where a program name without "/" may live, in PATH's order.
std::vector<std::string> programCandidates(const std::string& program) {
    if (program.find('/') != std::string::npos) return {program};
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path && *path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::vector<std::string> candidates;
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // An empty element would mean the working folder: not a place to pick programs from.
        if (!dir.empty() && !program.empty()) candidates.push_back(dir + "/" + program);
    }
    if (candidates.empty()) candidates.push_back(program);  // fails, with an honest error
    return candidates;
}

[[noreturn]] void failChild(int pipeOut, int error) {
    // Nothing to do if the helper has gone: the error then has nobody to tell.
    [[maybe_unused]] const ssize_t written = write(pipeOut, &error, sizeof error);
    _exit(127);
}

// Runs in the forked program before exec: async-signal-safe calls only.
[[noreturn]] void becomeProgram(char* const* argv, const std::vector<const char*>& candidates,
                                const char* workingFolder, int pipeOut, long openMax) {
    // The helper's own signal state (blocked termination signals, an ignored SIGPIPE) is not the
    // program's business.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &standard, nullptr);

    const int null = open("/dev/null", O_RDWR);
    if (null < 0) failChild(pipeOut, errno);
    for (int fd = 0; fd < 3; ++fd) {
        if (dup2(null, fd) < 0) failChild(pipeOut, errno);
    }
    if (workingFolder && chdir(workingFolder) != 0) failChild(pipeOut, errno);
    // Every other descriptor of the helper closes at exec; the pipe stays open until then.
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (long fd = 3; fd < openMax; ++fd) {
            if (fd != pipeOut) close(static_cast<int>(fd));
        }
    }

    int error = ENOENT;
    for (const char* candidate : candidates) {
        execve(candidate, argv, environ);
        // A later folder may still hold a program we may run; remember the most telling error.
        if (errno != ENOENT && errno != ENOTDIR) error = errno;
    }
    failChild(pipeOut, error);
}

std::string errorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

long descriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 4096;
    // Closing a million descriptors one by one would stall the start noticeably.
    return static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 65536));
}

std::optional<std::string> start(const std::vector<std::string>& arguments,
                                 const std::string& workingFolder) {
    // Everything the child needs is built before the fork: after it, only async-signal-safe calls.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::vector<std::string> candidates = programCandidates(arguments.front());
    std::vector<const char*> candidatePointers;
    for (const std::string& candidate : candidates) candidatePointers.push_back(candidate.c_str());
    const char* folder = workingFolder.empty() ? nullptr : workingFolder.c_str();
    const long openMax = descriptorLimit();

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return errorText(errno);
    const pid_t first = fork();
    if (first < 0) {
        const int error = errno;
        close(pipeFds[0]);
        close(pipeFds[1]);
        return errorText(error);
    }
    if (first == 0) {
        close(pipeFds[0]);
        if (setsid() < 0) failChild(pipeFds[1], errno);
        const pid_t program = fork();
        if (program < 0) failChild(pipeFds[1], errno);
        if (program == 0)
            becomeProgram(argv.data(), candidatePointers, folder, pipeFds[1], openMax);
        _exit(0);
    }
    close(pipeFds[1]);
    int status = 0;
    while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    do {
        got = read(pipeFds[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(pipeFds[0]);
    if (got == static_cast<ssize_t>(sizeof error)) return errorText(error);
    return std::nullopt;
}

// Completions run on a thread of their own, never the caller's; with no thread to spare, the work
// runs here and the completion is called all the same.
template <typename Work>
void detach(Work work) {
    try {
        std::thread(work).detach();
    } catch (const std::system_error&) {
        work();
    }
}

}  // namespace

void startDetached(std::vector<std::string> arguments, std::string workingFolder, StartDone done) {
    detach([arguments = std::move(arguments), workingFolder = std::move(workingFolder),
            done = std::move(done)] {
        done(arguments.empty() ? std::optional<std::string>("nothing to start")
                               : start(arguments, workingFolder));
    });
}

void reportDetached(std::string error, StartDone done) {
    detach([error = std::move(error), done = std::move(done)] { done(error); });
}

}  // namespace platform::freedesktop
