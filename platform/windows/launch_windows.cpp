// Launching on Windows: the shell opens the shortcut (or the program) as a double click would,
// and the completion follows once the new process waits for input, 10 s at most, or at once
// when the shell hands the request to a process already running and names none.
//
// Availability: ShellExecuteExW with SEE_MASK_NOCLOSEPROCESS and SEE_MASK_FLAG_NO_UI dates from
// Windows 2000; WaitForInputIdle, GetProcessId (Windows XP SP1) and FormatMessageW likewise.
#include <windows.h>
// The rest of the system's headers need windows.h before them.
#include <shellapi.h>

#include <thread>

#include "platform/trace.h"
#include "platform/windows/com_windows.h"
#include "platform/windows/strings_windows.h"
#include "platform/workspace.h"

namespace platform {

namespace {

constexpr DWORD readyWait = 10000;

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
    if (!ShellExecuteExW(&request)) {
        completion(nullptr, systemMessage(GetLastError()));
        return;
    }
    if (!request.hProcess) {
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
