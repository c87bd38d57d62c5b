// Processes as applications. The name comes from the executable's version resource, as the
// task manager shows it; the identifier is the AppUserModelID the window carries, which the
// shell groups the taskbar by, or else the executable's path.
//
// Availability: OpenProcess with PROCESS_QUERY_LIMITED_INFORMATION and
// QueryFullProcessImageNameW need Windows Vista; GetFileVersionInfoSizeW, GetFileVersionInfoW
// and VerQueryValueW date from Windows 2000; GetForegroundWindow and GetUserDefaultUILanguage
// from Windows 2000.
#include "platform/windows/apps_windows.h"

#include <algorithm>
#include <cstdio>

#include "platform/windows/strings_windows.h"
#include "platform/windows/windows_windows.h"

namespace platform::windows {

namespace {

DWORD foregroundProcess() {
    const HWND foreground = GetForegroundWindow();
    return foreground ? windowProcess(foreground) : 0;
}

std::optional<std::wstring> versionText(const std::vector<BYTE>& data, WORD language, WORD codePage,
                                        const wchar_t* key) {
    wchar_t query[96];
    std::swprintf(query, 96, L"\\StringFileInfo\\%04x%04x\\%ls", language, codePage, key);
    wchar_t* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), query, reinterpret_cast<void**>(&text), &length) || !text ||
        length == 0 || !*text) {
        return std::nullopt;
    }
    return std::wstring{text};
}

std::optional<std::wstring> versionName(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return std::nullopt;
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translations), &length) ||
        !translations) {
        return std::nullopt;
    }
    const std::size_t count = length / sizeof(Translation);
    // The user's language first, then the order the resource lists its languages in.
    std::vector<Translation> order(translations, translations + count);
    const LANGID user = GetUserDefaultUILanguage();
    std::stable_partition(order.begin(), order.end(),
                          [user](const Translation& t) { return t.language == user; });
    for (const wchar_t* key : {L"FileDescription", L"ProductName"}) {
        for (const Translation& t : order) {
            if (std::optional<std::wstring> text = versionText(data, t.language, t.codePage, key)) {
                return text;
            }
        }
    }
    return std::nullopt;
}

AppSnapshot snapshotOf(DWORD pid, HWND window, DWORD foreground) {
    AppSnapshot app;
    app.pid = pid;
    app.window = window;
    app.active = pid != 0 && pid == foreground;
    const std::optional<std::wstring> path = executableOf(pid);
    if (path) {
        app.executable = utf8FromWide(*path);
        app.name = executableName(*path);
    }
    if (window) {
        if (std::optional<std::wstring> id = windowAppId(window))
            app.identifier = utf8FromWide(*id);
    }
    if (!app.identifier) app.identifier = app.executable;
    return app;
}

}  // namespace

std::optional<std::wstring> executableOf(DWORD pid) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return std::nullopt;
    std::wstring path(MAX_PATH, L'\0');
    std::optional<std::wstring> found;
    for (int attempt = 0; attempt < 3 && !found; ++attempt) {
        DWORD size = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(process, 0, path.data(), &size)) {
            path.resize(size);
            found = path;
        } else if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
            path.resize(path.size() * 4);
        } else {
            break;
        }
    }
    CloseHandle(process);
    return found;
}

std::string executableName(const std::wstring& path) {
    if (std::optional<std::wstring> name = versionName(path)) return utf8FromWide(*name);
    std::wstring file = path.substr(path.find_last_of(L"\\/") + 1);
    const std::size_t dot = file.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0) file.resize(dot);
    return utf8FromWide(file);
}

std::vector<AppSnapshot> runningSnapshots() {
    const DWORD foreground = foregroundProcess();
    std::vector<AppSnapshot> apps;
    std::vector<DWORD> seen;
    for (const HWND window : applicationWindows()) {
        const DWORD pid = windowProcess(window);
        if (pid == 0 || std::find(seen.begin(), seen.end(), pid) != seen.end()) continue;
        seen.push_back(pid);
        apps.push_back(snapshotOf(pid, window, foreground));
    }
    return apps;
}

std::optional<AppSnapshot> snapshotOfProcess(DWORD pid) {
    if (pid == 0) return std::nullopt;
    const DWORD foreground = foregroundProcess();
    for (const HWND window : applicationWindows()) {
        if (windowProcess(window) == pid) return snapshotOf(pid, window, foreground);
    }
    // A process without an application window still has a record, with its executable.
    AppSnapshot app = snapshotOf(pid, nullptr, foreground);
    if (!app.executable) return std::nullopt;
    return app;
}

}  // namespace platform::windows
