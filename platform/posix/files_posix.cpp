// The home folder and folder listings from the real file system.
#include <dirent.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/workspace.h"
#include "text/utf8.h"

namespace platform {

namespace {

struct CloseFolder {
    void operator()(DIR* folder) const { closedir(folder); }
};

}  // namespace

// $HOME first, as the shell and every toolkit do; the password database when it is unset or
// empty.
Url homeDirectoryForCurrentUser() {
    const char* home = std::getenv("HOME");
    if (home && *home) return Url{home};
    const passwd* entry = getpwuid(getuid());
    return Url{entry && entry->pw_dir ? entry->pw_dir : "/"};
}

std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path) {
    const std::unique_ptr<DIR, CloseFolder> folder{opendir(path.c_str())};
    if (!folder) return std::nullopt;
    std::vector<std::string> names;
    for (;;) {
        errno = 0;  // the only way readdir tells an error from the end
        const dirent* entry = readdir(folder.get());
        if (!entry) break;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        // File names here are bytes, and the names that reach replies must be UTF-8: a name
        // that is not could never equal a request's name anyway.
        if (!text::isValidUtf8(name)) continue;
        names.emplace_back(name);
    }
    if (errno != 0) return std::nullopt;
    return names;
}

}  // namespace platform
