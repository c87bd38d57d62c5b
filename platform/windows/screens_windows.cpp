// The monitors and the pointer on Windows, in the physical pixels of the virtual desktop that the
// pointer events use (the process is per-monitor DPI aware): each monitor's rectangle as the
// window manager places it, its scale the effective DPI over 96.
//
// Availability: EnumDisplayMonitors, GetMonitorInfoW and GetCursorPos date from Windows 2000 or
// earlier; GetDpiForMonitor needs Windows 8.1.
#include <windows.h>
// The rest of the system's headers need windows.h before them.
#include <shellscalingapi.h>

#include "platform/screens.h"

namespace platform {

namespace {

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM found) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    const RECT& r = info.rcMonitor;
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0) dpiX = 96;
    reinterpret_cast<std::vector<Screen>*>(found)->push_back(
        {static_cast<double>(r.left), static_cast<double>(r.top),
         static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top),
         dpiX / 96.0, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    return TRUE;
}

}  // namespace

std::vector<Screen> screens() {
    std::vector<Screen> found;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::optional<Point> pointerLocation() {
    POINT at{};
    if (!GetCursorPos(&at)) return std::nullopt;
    return Point{static_cast<double>(at.x), static_cast<double>(at.y)};
}

}  // namespace platform
