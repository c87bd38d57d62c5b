// Application windows from the window manager's list.
//
// Availability: EnumWindows, IsWindowVisible, GetWindow, GetWindowLongPtrW,
// GetWindowThreadProcessId, IsIconic, ShowWindow and SetForegroundWindow date from Windows 2000
// or earlier; DwmGetWindowAttribute with DWMWA_CLOAKED needs Windows 8 (elsewhere the call fails
// and no window counts as cloaked); SHGetPropertyStoreForWindow needs Windows 7.
#include "platform/windows/windows_windows.h"

#include <dwmapi.h>
#include <propkey.h>
#include <propsys.h>
#include <propvarutil.h>
#include <shellapi.h>
#include <shobjidl.h>

#include "platform/windows/com_windows.h"

namespace platform::windows {

namespace {

// The rule the taskbar follows: a visible window without an owner, unless it is a tool
// window; an owned one only when it asks for a taskbar button.
bool standsForApplication(HWND window) {
    if (!IsWindowVisible(window)) return false;
    const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    const bool owned = GetWindow(window, GW_OWNER) != nullptr;
    if (extended & WS_EX_APPWINDOW) return true;
    if (owned || (extended & WS_EX_TOOLWINDOW) || (extended & WS_EX_NOACTIVATE)) return false;
    // Windows of Store applications that are suspended or on another virtual desktop stay in
    // the list, cloaked.
    DWORD cloaked = 0;
    if (SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) &&
        cloaked) {
        return false;
    }
    return true;
}

BOOL CALLBACK collect(HWND window, LPARAM windows) {
    if (standsForApplication(window))
        reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> applicationWindows() {
    std::vector<HWND> windows;
    EnumWindows(collect, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

DWORD windowProcess(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

std::optional<std::wstring> windowAppId(HWND window) {
    if (!comReady()) return std::nullopt;
    ComPtr<IPropertyStore> store;
    if (FAILED(SHGetPropertyStoreForWindow(window, IID_IPropertyStore, store.putVoid())) ||
        !store) {
        return std::nullopt;
    }
    PROPVARIANT value;
    PropVariantInit(&value);
    std::optional<std::wstring> id;
    if (SUCCEEDED(store->GetValue(PKEY_AppUserModel_ID, &value)) && value.vt == VT_LPWSTR &&
        value.pwszVal && *value.pwszVal) {
        id = value.pwszVal;
    }
    PropVariantClear(&value);
    return id;
}

void bringForward(HWND window) {
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
}

}  // namespace platform::windows
