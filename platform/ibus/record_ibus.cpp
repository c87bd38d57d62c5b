#include "platform/ibus/record_ibus.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

namespace platform::ibus {

namespace {

namespace fs = std::filesystem;

constexpr const char* prefix = "ibus-engine.";

std::string recordPath(const std::string& folder, pid_t pid) {
    return folder + "/" + prefix + std::to_string(pid);
}

bool processRuns(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

std::string recordFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        return std::string(runtime) + "/input-helper";
    }
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
        return std::string(state) + "/input-helper";
    }
    if (const char* home = std::getenv("HOME"); home && *home == '/') {
        return std::string(home) + "/.local/state/input-helper";
    }
    return {};
}

namespace {
constexpr std::string_view enginePrefix = "input-helper-";
}

std::string helperEngineName(pid_t pid) { return std::string(enginePrefix) + std::to_string(pid); }

std::optional<pid_t> helperOfEngine(const std::string& name) {
    if (name.rfind(enginePrefix, 0) != 0) return std::nullopt;
    const std::string digits = name.substr(enginePrefix.size());
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0') {
        return std::nullopt;
    }
    return static_cast<pid_t>(std::stol(digits));
}

std::string recordText(const EngineRecord& record) {
    return "pid " + std::to_string(record.pid) + "\nengine " + record.engine + "\ndaemon " +
           record.daemon + "\n";
}

std::optional<EngineRecord> parseRecord(const std::string& text) {
    EngineRecord record;
    bool pid = false, engine = false, daemon = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) return std::nullopt;
        const std::string key = line.substr(0, space);
        const std::string value = line.substr(space + 1);
        if (key == "pid") {
            char* end = nullptr;
            const long number = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end || number <= 0) return std::nullopt;
            record.pid = static_cast<pid_t>(number);
            pid = true;
        } else if (key == "engine") {
            record.engine = value;
            engine = !value.empty();
        } else if (key == "daemon") {
            record.daemon = value;
            daemon = true;
        }
    }
    if (!pid || !engine || !daemon) return std::nullopt;
    return record;
}

// Written whole under a temporary name and renamed, so that a helper killed while writing
// leaves no half record.
bool writeRecord(const std::string& folder, const EngineRecord& record) {
    if (folder.empty()) return false;
    std::error_code error;
    fs::create_directories(folder, error);
    chmod(folder.c_str(), 0700);
    const std::string path = recordPath(folder, record.pid);
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << recordText(record);
        if (!out.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

void removeRecord(const std::string& folder, pid_t pid) {
    if (!folder.empty()) unlink(recordPath(folder, pid).c_str());
}

std::optional<EngineRecord> readRecord(const std::string& folder, pid_t pid) {
    if (folder.empty()) return std::nullopt;
    const std::string path = recordPath(folder, pid);
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    std::optional<EngineRecord> record = parseRecord(text.str());
    if (!record || record->pid != pid) return std::nullopt;
    record->path = path;
    return record;
}

// Without a folder or a lock file nothing keeps helpers apart, and each goes on alone as before.
PlaceLock::PlaceLock(const std::string& folder, std::chrono::milliseconds wait) {
    if (folder.empty()) return;
    std::error_code error;
    fs::create_directories(folder, error);
    descriptor_ = open((folder + "/ibus-place.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor_ < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return;  // no locking here: alone, as before
        if (std::chrono::steady_clock::now() >= deadline) {
            held_ = false;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

PlaceLock::~PlaceLock() {
    if (descriptor_ >= 0) close(descriptor_);
}

std::vector<EngineRecord> recordsLeftBehind(const std::string& folder) {
    std::vector<EngineRecord> records;
    std::error_code error;
    if (folder.empty()) return records;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename();
        if (name.rfind(prefix, 0) != 0 || name.find(".new") != std::string::npos) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::optional<EngineRecord> record = parseRecord(text.str());
        if (!record || processRuns(record->pid)) continue;
        record->path = entry.path();
        records.push_back(std::move(*record));
    }
    return records;
}

}  // namespace platform::ibus
