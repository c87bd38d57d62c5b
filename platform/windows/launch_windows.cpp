// Launching on Windows: the shell opens the shortcut (or the program) as a double click would,
// and the completion follows once the new process waits for input, 10 s at most. Where the
// shell names no process (it may start a shortcut's program through another one, as Wine's
// does), the new process is the first application window of the shortcut's program that was
// not there before; without a program to look for (a Store application's shortcut, a request
// handed to a process already running) the completion follows at once.
//
// Availability: ShellExecuteExW with SEE_MASK_NOCLOSEPROCESS and SEE_MASK_FLAG_NO_UI dates from
// Windows 2000; WaitForInputIdle, GetProcessId (Windows XP SP1) and FormatMessageW likewise.
#include <windows.h>
// The rest of the system's headers need windows.h before them.
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/trace.h"
#include "platform/windows/apps_windows.h"
#include "platform/windows/com_windows.h"
#include "platform/windows/strings_windows.h"
#include "platform/workspace.h"

namespace platform {

namespace {

constexpr DWORD readyWait = 10000;

// The processes running `program`, as the taskbar would list them.
std::vector<DWORD> processesRunning(const std::wstring& program) {
    const std::string wanted = windows::utf8FromWide(program);
    std::vector<DWORD> pids;
    for (const windows::AppSnapshot& app : windows::runningSnapshots()) {
        if (app.executable && _stricmp(app.executable->c_str(), wanted.c_str()) == 0)
            pids.push_back(app.pid);
    }
    return pids;
}

// The first process of `program` with an application window that is not one of `before`,
// looked for until the wait is over.
HANDLE newProcessOf(const std::wstring& program, const std::vector<DWORD>& before) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(readyWait);
    for (;;) {
        for (const DWORD pid : processesRunning(program)) {
            if (std::find(before.begin(), before.end(), pid) != before.end()) continue;
            // The wait for input needs the full query right, which the process may refuse.
            HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
            if (!process)
                process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
            if (process) return process;
        }
        if (std::chrono::steady_clock::now() >= deadline) return nullptr;
        Sleep(50);
    }
}

std::string systemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length && text ? std::wstring{text, length} : std::wstring{};
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
        message.pop_back();
    }
    return "error " + std::to_string(error) +
           (message.empty() ? "" : ": " + windows::utf8FromWide(message));
}

void launch(const std::wstring& path, LaunchCompletion completion) {
    windows::comReady();
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    request.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    request.lpVerb = L"open";
    request.lpFile = path.c_str();
    request.nShow = SW_SHOWNORMAL;
    const std::optional<std::wstring> program = windows::shortcutTarget(path);
    const std::vector<DWORD> before = program ? processesRunning(*program) : std::vector<DWORD>{};
    if (!ShellExecuteExW(&request)) {
        completion(nullptr, systemMessage(GetLastError()));
        return;
    }
    if (!request.hProcess && program) request.hProcess = newProcessOf(*program, before);
    if (!request.hProcess) {
        if (platform::tracing()) platform::trace("windows launch named no process");
        completion(nullptr, std::nullopt);
        return;
    }
    // A program without a message loop (a console one) answers at once with WAIT_FAILED.
    const DWORD waited = WaitForInputIdle(request.hProcess, readyWait);
    if (waited == WAIT_TIMEOUT && platform::tracing()) {
        platform::trace("windows launch not ready after 10 s");
    }
    const DWORD pid = GetProcessId(request.hProcess);
    CloseHandle(request.hProcess);
    completion(runningApplicationWithPid(static_cast<int32_t>(pid)), std::nullopt);
}

}  // namespace

// The launch runs on a thread of its own, which may outlive the wait for it.
void openApplication(const Url& url, const OpenConfiguration&, LaunchCompletion completion) {
    std::thread(launch, windows::wideFromUtf8(url.path), std::move(completion)).detach();
}

}  // namespace platform
