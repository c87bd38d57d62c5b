// Folders, paths and the places of installed applications on Windows. Paths are kept as UTF-8
// with backslashes; a path the program joins with "/" is turned back when it becomes a URL.
//
// Availability: SHGetKnownFolderPath needs Windows Vista; FindFirstFileExW with
// FindExInfoBasic needs Windows 7; FindNextFileW, FindClose and CoTaskMemFree date from
// Windows 2000.
#include "platform/windows/files_windows.h"

#include <windows.h>
// The rest of the system's headers need windows.h before them.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>

#include "platform/windows/strings_windows.h"
#include "platform/workspace.h"

namespace platform {

namespace {

using windows::utf8FromWide;
using windows::wideFromUtf8;

std::optional<std::string> knownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    std::optional<std::string> found;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) found = utf8FromWide(path);
    CoTaskMemFree(path);
    return found;
}

struct Entry {
    std::string name;
    bool folder;
};

std::optional<std::vector<Entry>> entriesOf(const std::string& path) {
    const std::wstring pattern = wideFromUtf8(path) + L"\\*";
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        // An empty folder still lists: only the pattern's match failed.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<Entry>{};
        return std::nullopt;
    }
    std::vector<Entry> entries;
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        entries.push_back(
            {utf8FromWide(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                                     !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

void addWithSubfolders(const std::string& folder, int depth, std::vector<std::string>& folders) {
    folders.push_back(folder);
    if (depth == 0) return;
    const std::optional<std::vector<Entry>> entries = entriesOf(folder);
    if (!entries) return;
    for (const Entry& entry : *entries) {
        if (entry.folder) addWithSubfolders(folder + "\\" + entry.name, depth - 1, folders);
    }
}

}  // namespace

namespace windows {

std::vector<std::string> startMenuFolders() {
    constexpr int levels = 3;
    std::vector<std::string> folders;
    for (REFKNOWNFOLDERID id : {FOLDERID_Programs, FOLDERID_CommonPrograms}) {
        if (const std::optional<std::string> folder = knownFolder(id)) {
            addWithSubfolders(*folder, levels, folders);
        }
    }
    return folders;
}

}  // namespace windows

Url homeDirectoryForCurrentUser() { return Url{knownFolder(FOLDERID_Profile).value_or("")}; }

std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path) {
    const std::optional<std::vector<Entry>> entries = entriesOf(path);
    if (!entries) return std::nullopt;
    std::vector<std::string> names;
    for (const Entry& entry : *entries) names.push_back(entry.name);
    return names;
}

Url fileUrlWithPath(const std::string& path) {
    std::string windowsPath = path;
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    return Url{windowsPath};
}

std::string lastPathComponentWithoutExtension(const Url& url) {
    std::string path = url.path;
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    const std::size_t slash = path.find_last_of("\\/");
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = last.find_last_of('.');
    if (dot != std::string::npos && dot > 0) last.resize(dot);
    return last;
}

std::vector<std::string> applicationFolders() { return windows::startMenuFolders(); }

std::string applicationBundleEnding() { return ".lnk"; }

}  // namespace platform
