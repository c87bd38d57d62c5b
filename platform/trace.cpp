#include "platform/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "text/utf8.h"

namespace platform {

namespace {

// Set once at start-up, before any other thread exists, and only read after that.
int traceFile = -1;
bool showTypedText = false;
std::string processId;

constexpr std::size_t longestWord = 200;

// "2026-12-30T08:01:02.345Z"
std::string timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &seconds);
#else
    gmtime_r(&seconds, &utc);
#endif
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
    return text;
}

bool isPlain(std::string_view value) {
    if (value.empty()) return false;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte >= 0x7f || c == '"' || c == '\\' || c == '=') return false;
    }
    return true;
}

#ifdef _WIN32
// On Windows the trace is a regular file the user may write: a device (NUL, CON) or a pipe at
// the path is refused; links and owners are the file system's permissions to keep. Nothing the
// helper starts inherits it, and its bytes go unchanged.
int openTraceFile(const std::string& path) {
    const int file = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOINHERIT | O_BINARY,
                          S_IREAD | S_IWRITE);
    if (file < 0) return -1;
    struct stat status {};
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(file);
        errno = EINVAL;
        return -1;
    }
    return file;
}
#else
// The trace's path may come from the environment, which the helper's user does not always
// control, and the helper may run with more rights than whoever chose it: only a regular file of
// this user's is written, never one a symbolic link leads to, and a new one is created only
// where nothing stood. O_NONBLOCK keeps a FIFO at the path from holding start-up until some
// reader comes; the check after the open refuses it all the same.
int openTraceFile(const std::string& path) {
    constexpr int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int file = open(path.c_str(), flags);
    if (file < 0 && errno == ENOENT) {
        file = open(path.c_str(), flags | O_CREAT | O_EXCL, 0600);
        // Made by someone else in between: checked below like any file that was there.
        if (file < 0 && errno == EEXIST) file = open(path.c_str(), flags);
    }
    if (file < 0) {
        // A FIFO without a reader, a device that is not there, a socket: not a regular file.
        if (errno == ENXIO) errno = EINVAL;
        return -1;
    }
    struct stat status {};
    int refusal = 0;
    if (fstat(file, &status) != 0) {
        refusal = errno;
    } else if (!S_ISREG(status.st_mode)) {
        refusal = EINVAL;
    } else if (status.st_uid != geteuid()) {
        refusal = EPERM;
    } else {
        // Back to blocking writes, so that a line is never dropped half-written where a file
        // system would rather make the writer wait.
        const int current = fcntl(file, F_GETFL);
        if (current < 0 || fcntl(file, F_SETFL, current & ~O_NONBLOCK) != 0) refusal = errno;
    }
    if (refusal != 0) {
        close(file);
        errno = refusal;
        return -1;
    }
    return file;
}
#endif

}  // namespace

bool startTrace(const std::string& path, bool showText) {
    int file = openTraceFile(path);
    if (file < 0) return false;
#ifndef _WIN32
    // A parent may start the helper with standard streams closed; the trace must not take their
    // place, or start-up's /dev/null would replace it, or replies would land in it. (Windows' C
    // runtime keeps their descriptors for them whatever their state.)
    if (file <= STDERR_FILENO) {
        const int above = fcntl(file, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(file);
        if (above < 0) return false;
        file = above;
    }
#endif
    stopTrace();
    traceFile = file;
    processId = std::to_string(getpid());
    showTypedText = showText;
    return true;
}

void stopTrace() {
    if (traceFile >= 0) close(traceFile);
    traceFile = -1;
    showTypedText = false;
}

bool tracing() { return traceFile >= 0; }
bool tracingText() { return showTypedText; }

void trace(std::string_view event) {
    if (traceFile < 0) return;
    std::string line = timestamp();
    line += ' ';
    line += processId;
    line += ' ';
    line += event;
    line += '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = write(traceFile, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // a full disk loses the line, never the request
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string traceWord(std::string_view value, bool quoted) {
    const bool cut = value.size() > longestWord;
    // Two slices at most, however long the value: the first is the part kept.
    if (cut) value = text::utf8Slices(value.substr(0, longestWord + 4), longestWord).front();
    if (!quoted && !cut && isPlain(value)) return std::string(value);
    std::string word = nlohmann::json(text::validUtf8(value)).dump();
    if (cut) word.insert(word.size() - 1, "...");
    return word;
}

}  // namespace platform
