// The Windows tests' window: a plain multi-line edit control, a password edit control and a
// list box in one top-level window, each reporting what reaches it. It reads one command a line
// on stdin and answers one JSON line on stdout:
//   "where"          the controls' places on the screen (physical pixels) and the process id
//   "focus NAME"     brings the window forward and focuses "edit", "password" or "list"
//   "events"         what the controls received since the last ask, oldest first
//   "text"           the plain edit control's text; "clear" empties it
//   "closeOthers"    closes the windows of every other probe, such as one the helper launched
//   "quit"
// Started with "--launched", as its shortcut starts it, it neither reads nor writes anything and
// ends when its window is closed.
// A press that follows a double click within the double-click time and rectangle counts as a
// triple click, as applications count one; Windows itself reports no more than a double.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {

using json = nlohmann::json;

constexpr UINT commandArrived = WM_APP + 1;

HWND mainWindow = nullptr;
HWND edit = nullptr;
HWND password = nullptr;
HWND list = nullptr;
std::vector<json> events;

struct ClickCounter {
    DWORD lastTime = 0;
    POINT lastPoint{};
    int count = 0;
};
ClickCounter clicks[3];  // the left button's, the right one's, the middle one's

std::string utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

const char* nameOf(HWND control) {
    if (control == edit) return "edit";
    if (control == password) return "password";
    if (control == list) return "list";
    return "window";
}

json modifiers() {
    json held = json::array();
    if (GetKeyState(VK_CONTROL) & 0x8000) held.push_back("ctrl");
    if (GetKeyState(VK_MENU) & 0x8000) held.push_back("alt");
    if (GetKeyState(VK_SHIFT) & 0x8000) held.push_back("shift");
    if ((GetKeyState(VK_LWIN) | GetKeyState(VK_RWIN)) & 0x8000) held.push_back("win");
    return held;
}

// The modifiers a mouse message says were down with it; Alt is not among its flags.
json mouseModifiers(WPARAM wParam) {
    json held = json::array();
    if (wParam & MK_CONTROL) held.push_back("ctrl");
    if (GetKeyState(VK_MENU) & 0x8000) held.push_back("alt");
    if (wParam & MK_SHIFT) held.push_back("shift");
    return held;
}

POINT screenPoint(HWND control, LPARAM lParam) {
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(control, &point);
    return point;
}

int countClick(ClickCounter& clicks, POINT at, bool systemDouble) {
    const DWORD now = GetMessageTime();
    const bool nearby =
        std::abs(at.x - clicks.lastPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
        std::abs(at.y - clicks.lastPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    const bool soon = now - clicks.lastTime <= GetDoubleClickTime();
    if (systemDouble) {
        clicks.count = 2;
    } else if (clicks.count == 2 && nearby && soon) {
        clicks.count = 3;
    } else {
        clicks.count = 1;
    }
    clicks.lastTime = now;
    clicks.lastPoint = at;
    return clicks.count;
}

void record(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    const char* name = nameOf(control);
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            const POINT at = screenPoint(control, lParam);
            events.push_back({{"event", "press"},
                              {"control", name},
                              {"button", "left"},
                              {"x", at.x},
                              {"y", at.y},
                              {"count", countClick(clicks[0], at, message == WM_LBUTTONDBLCLK)},
                              {"modifiers", mouseModifiers(wParam)}});
            break;
        }
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: {
            const POINT at = screenPoint(control, lParam);
            events.push_back({{"event", "press"},
                              {"control", name},
                              {"button", "right"},
                              {"x", at.x},
                              {"y", at.y},
                              {"count", countClick(clicks[1], at, message == WM_RBUTTONDBLCLK)},
                              {"modifiers", mouseModifiers(wParam)}});
            break;
        }
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK: {
            const POINT at = screenPoint(control, lParam);
            events.push_back({{"event", "press"},
                              {"control", name},
                              {"button", "middle"},
                              {"x", at.x},
                              {"y", at.y},
                              {"count", countClick(clicks[2], at, message == WM_MBUTTONDBLCLK)},
                              {"modifiers", mouseModifiers(wParam)}});
            break;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            const POINT at = screenPoint(control, lParam);
            events.push_back({{"event", "release"},
                              {"control", name},
                              {"button", message == WM_LBUTTONUP   ? "left"
                                         : message == WM_RBUTTONUP ? "right"
                                                                   : "middle"},
                              {"x", at.x},
                              {"y", at.y}});
            break;
        }
        case WM_MOUSEMOVE: {
            const POINT at = screenPoint(control, lParam);
            events.push_back({{"event", "move"},
                              {"control", name},
                              {"x", at.x},
                              {"y", at.y},
                              {"left", (wParam & MK_LBUTTON) != 0}});
            break;
        }
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            events.push_back({{"event", message == WM_MOUSEWHEEL ? "wheel" : "hwheel"},
                              {"control", name},
                              {"delta", static_cast<short>(HIWORD(wParam))}});
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
            events.push_back(
                {{"event", message == WM_KEYDOWN || message == WM_SYSKEYDOWN ? "keydown" : "keyup"},
                 {"control", name},
                 {"key", static_cast<int>(wParam)},
                 {"extended", (lParam & (1 << 24)) != 0},
                 {"modifiers", modifiers()}});
            break;
        case WM_CHAR:
            events.push_back(
                {{"event", "char"}, {"control", name}, {"unit", static_cast<int>(wParam)}});
            break;
        default:
            break;
    }
}

WNDPROC originalEdit = nullptr;
WNDPROC originalPassword = nullptr;
WNDPROC originalList = nullptr;

WNDPROC originalOf(HWND control) {
    if (control == edit) return originalEdit;
    if (control == password) return originalPassword;
    return originalList;
}

LRESULT CALLBACK watched(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    record(control, message, wParam, lParam);
    // The wheel goes to the focused control; it is kept there, where the test reads it.
    if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) return 0;
    // The edit control's menu after a right click would hold the window in its own loop.
    if (message == WM_CONTEXTMENU) return 0;
    return CallWindowProcW(originalOf(control), control, message, wParam, lParam);
}

json rectOf(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    return {{"left", rect.left}, {"top", rect.top}, {"right", rect.right}, {"bottom", rect.bottom}};
}

void answer(const json& reply) {
    const std::string line = reply.dump() + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// Input that the system has queued for the window goes to it before an ask is answered: the
// commands come as posted messages, which the message loop would take ahead of the input
// messages that were sent before them.
void takeQueuedInput() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT | PM_QS_POSTMESSAGE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void perform(const std::string& command) {
    takeQueuedInput();
    if (command == "where") {
        answer({{"edit", rectOf(edit)},
                {"password", rectOf(password)},
                {"list", rectOf(list)},
                {"window", rectOf(mainWindow)},
                {"pid", GetCurrentProcessId()},
                {"foreground", GetForegroundWindow() == mainWindow}});
    } else if (command.rfind("focus ", 0) == 0) {
        const std::string name = command.substr(6);
        HWND control = name == "password" ? password : name == "list" ? list : edit;
        SetForegroundWindow(mainWindow);
        SetFocus(control);
        answer({{"focused", GetFocus() == control},
                {"foreground", GetForegroundWindow() == mainWindow}});
    } else if (command == "events") {
        answer(events);
        events.clear();
    } else if (command == "text") {
        const int length = GetWindowTextLengthW(edit);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        GetWindowTextW(edit, text.data(), length + 1);
        text.resize(static_cast<std::size_t>(length));
        answer({{"text", utf8(text)}});
    } else if (command == "clear") {
        SetWindowTextW(edit, L"");
        answer({{"cleared", true}});
    } else if (command == "closeOthers") {
        int closed = 0;
        HWND other = nullptr;
        while ((other = FindWindowExW(nullptr, other, L"InputHelperProbe", nullptr))) {
            DWORD pid = 0;
            GetWindowThreadProcessId(other, &pid);
            if (pid == GetCurrentProcessId()) continue;
            PostMessageW(other, WM_CLOSE, 0, 0);
            ++closed;
        }
        answer({{"closed", closed}});
    } else if (command == "quit") {
        answer({{"quit", true}});
        PostQuitMessage(0);
    } else {
        answer({{"unknown", command}});
    }
}

LRESULT CALLBACK mainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == commandArrived) {
        auto* command = reinterpret_cast<std::string*>(lParam);
        perform(*command);
        delete command;
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND child(const wchar_t* className, DWORD style, int x, int y, int width, int height) {
    return CreateWindowExW(WS_EX_CLIENTEDGE, className, L"", WS_CHILD | WS_VISIBLE | style, x, y,
                           width, height, mainWindow, nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const bool launched = argc > 1 && std::string(argv[1]) == "--launched";
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = mainProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"InputHelperProbe";
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    RegisterClassW(&windowClass);
    mainWindow = CreateWindowExW(0, L"InputHelperProbe", L"Input helper probe",
                                 WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 640, 480, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    edit = child(L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN, 20, 20, 580,
                 160);
    password = child(L"EDIT", ES_PASSWORD | ES_AUTOHSCROLL, 20, 200, 580, 30);
    list = child(L"LISTBOX", LBS_NOTIFY | WS_VSCROLL, 20, 250, 580, 160);
    for (int i = 0; i < 40; ++i) {
        SendMessageW(list, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>((L"item " + std::to_wstring(i)).c_str()));
    }
    originalEdit = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watched)));
    originalPassword = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(password, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watched)));
    originalList = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watched)));
    ShowWindow(mainWindow, SW_SHOWNORMAL);
    UpdateWindow(mainWindow);
    SetForegroundWindow(mainWindow);
    SetFocus(edit);

    if (!launched)
        std::thread([] {
            std::string line;
            while (std::getline(std::cin, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                PostMessageW(mainWindow, commandArrived, 0,
                             reinterpret_cast<LPARAM>(new std::string(line)));
            }
            PostMessageW(mainWindow, commandArrived, 0,
                         reinterpret_cast<LPARAM>(new std::string("quit")));
        }).detach();
    if (!launched) answer({{"ready", true}});

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
