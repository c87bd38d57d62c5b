#include "platform/gnome/restore_token_gnome.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform::gnome {

namespace {

namespace fs = std::filesystem;

// A token is printable and short (the portal hands out UUIDs); anything else in the file is not
// one of its tokens, and offering it would only fail.
bool looksLikeToken(const std::string& text) {
    if (text.empty() || text.size() > 256) return false;
    for (const char c : text) {
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

bool writeAll(int descriptor, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(descriptor, text.data() + written, text.size() - written);
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string restoreTokenPath() {
    std::string folder;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
        folder = state;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        folder = std::string(home) + "/.local/state";
    } else {
        return {};
    }
    return folder + "/input-helper/portal-restore-token";
}

std::optional<std::string> keptRestoreToken(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream in(path);
    std::string token;
    if (!std::getline(in, token) || !looksLikeToken(token)) return std::nullopt;
    return token;
}

bool keepRestoreToken(const std::string& path, const std::string& token) {
    if (path.empty() || !looksLikeToken(token)) return false;
    std::error_code error;
    const fs::path file(path);
    fs::create_directories(file.parent_path(), error);
    if (error) return false;
    chmod(file.parent_path().c_str(), 0700);
    const std::string temporary = path + "." + std::to_string(getpid());
    // Made with the user's bits only from the start: no moment where another could read it.
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    const bool written = fchmod(descriptor, 0600) == 0 && writeAll(descriptor, token + "\n") &&
                         fsync(descriptor) == 0;
    close(descriptor);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

void dropRestoreToken(const std::string& path) {
    if (!path.empty()) unlink(path.c_str());
}

}  // namespace platform::gnome
