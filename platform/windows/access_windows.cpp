// Accessibility on Windows. Any process of the user may send input and ask UI Automation about
// other windows, so the helper is always trusted and there is nothing to prompt for; what
// Windows refuses is input to a window of a higher integrity level (an elevated one), which
// SendInput leaves undelivered without a word. The focused element is UI Automation's, secure
// when its IsPassword property is set; where UI Automation cannot say, the focused control of
// the foreground window is secure when it is an edit control with the password style.
//
// UI Automation's client interfaces are reached through the two of their methods used here;
// the SDK of the cross compiler does not declare them, so their vtables are set out below in
// the order the interfaces define, up to the last method called.
//
// Availability: CUIAutomation's IUIAutomation needs Windows 7 (Vista with the platform
// update); GetGUIThreadInfo, GetForegroundWindow, WindowFromPoint, GetAncestor,
// GetWindowThreadProcessId, GetClassNameW and GetWindowLongPtrW date from Windows 2000 or
// earlier; CoCreateInstance and VariantClear from Windows 2000.
#include <windows.h>
// The rest of the system's headers need windows.h before them.
#include <oleauto.h>

#include <cmath>
#include <string>

#include "platform/accessibility.h"
#include "platform/windows/com_windows.h"

namespace platform {

struct AccessibilityObject {
    enum Kind { systemWide, element, text } kind = systemWide;
    std::optional<int32_t> pid;       // an element's owner
    std::optional<std::string> role;  // a focused element's role
    std::string value;                // a text's value
};

namespace {

using windows::ComPtr;

constexpr CLSID cuiAutomation = {
    0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
constexpr IID iuiAutomation = {
    0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
constexpr int isPasswordProperty = 30019;  // UIA_IsPasswordPropertyId
constexpr int processIdProperty = 30002;   // UIA_ProcessIdPropertyId

// IUIAutomationElement, up to GetCurrentPropertyValue.
struct UiElement : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE setFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE getRuntimeId(void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE findFirst(int, void*, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE findAll(int, void*, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE findFirstBuildCache(int, void*, void*, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE findAllBuildCache(int, void*, void*, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE buildUpdatedCache(void*, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE getCurrentPropertyValue(int, VARIANT*) = 0;
};

// IUIAutomation, up to GetFocusedElement.
struct UiAutomation : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE compareElements(void*, void*, BOOL*) = 0;
    virtual HRESULT STDMETHODCALLTYPE compareRuntimeIds(void*, void*, BOOL*) = 0;
    virtual HRESULT STDMETHODCALLTYPE getRootElement(UiElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE elementFromHandle(HWND, UiElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE elementFromPoint(POINT, UiElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE getFocusedElement(UiElement**) = 0;
};

const std::string secureTextField = "AXSecureTextField";
const std::string textField = "AXTextField";

std::optional<LONG> propertyOf(UiElement& element, int property, VARTYPE type) {
    VARIANT value;
    VariantInit(&value);
    std::optional<LONG> result;
    if (SUCCEEDED(element.getCurrentPropertyValue(property, &value)) && value.vt == type) {
        result = type == VT_BOOL ? (value.boolVal != VARIANT_FALSE ? 1 : 0) : value.lVal;
    }
    VariantClear(&value);
    return result;
}

// The focus as UI Automation sees it: its owner and whether it is a password field; nothing
// when UI Automation is missing or cannot say.
std::optional<AccessibilityObject> automationFocus() {
    if (!windows::comReady()) return std::nullopt;
    ComPtr<UiAutomation> automation;
    if (FAILED(CoCreateInstance(cuiAutomation, nullptr, CLSCTX_INPROC_SERVER, iuiAutomation,
                                automation.putVoid())) ||
        !automation) {
        return std::nullopt;
    }
    ComPtr<UiElement> focused;
    if (FAILED(automation->getFocusedElement(focused.put())) || !focused) return std::nullopt;
    const std::optional<LONG> password = propertyOf(*focused.get(), isPasswordProperty, VT_BOOL);
    if (!password) return std::nullopt;
    AccessibilityObject element{AccessibilityObject::element, {}, {}, {}};
    element.role = *password ? secureTextField : textField;
    if (const std::optional<LONG> pid = propertyOf(*focused.get(), processIdProperty, VT_I4)) {
        element.pid = static_cast<int32_t>(*pid);
    }
    return element;
}

// The focused control of the foreground window's thread, as the window manager knows it.
std::optional<AccessibilityObject> windowFocus() {
    const HWND foreground = GetForegroundWindow();
    if (!foreground) return std::nullopt;
    DWORD pid = 0;
    const DWORD thread = GetWindowThreadProcessId(foreground, &pid);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(thread, &info) || !info.hwndFocus) return std::nullopt;
    wchar_t className[64] = {};
    GetClassNameW(info.hwndFocus, className, 64);
    const bool edit = _wcsicmp(className, L"Edit") == 0;
    const bool password = edit && (GetWindowLongPtrW(info.hwndFocus, GWL_STYLE) & ES_PASSWORD);
    AccessibilityObject element{AccessibilityObject::element, static_cast<int32_t>(pid), {}, {}};
    element.role = password ? secureTextField : edit ? textField : "AXUnknown";
    return element;
}

}  // namespace

bool isProcessTrusted() { return true; }
bool isProcessTrustedWithPrompt() { return true; }

AccessibilityObject* createSystemWideElement() { return new AccessibilityObject; }

int copyAttributeValue(AccessibilityObject* element, const std::string& attribute,
                       AccessibilityObject** value) {
    *value = nullptr;
    if (!element) return cannotComplete;
    if (element->kind == AccessibilityObject::systemWide && attribute == "AXFocusedUIElement") {
        std::optional<AccessibilityObject> focused = automationFocus();
        if (!focused) focused = windowFocus();
        if (!focused) return noValue;
        *value = new AccessibilityObject(std::move(*focused));
        return axSuccess;
    }
    if (element->kind == AccessibilityObject::element && attribute == "AXRole" && element->role) {
        *value = new AccessibilityObject{AccessibilityObject::text, {}, {}, *element->role};
        return axSuccess;
    }
    return noValue;
}

// The top-level window at the point, in physical pixels of the virtual desktop; its owner is
// the process that made it.
int copyElementAtPosition(AccessibilityObject* systemWide, float x, float y,
                          AccessibilityObject** element) {
    *element = nullptr;
    if (!systemWide) return cannotComplete;
    // The pixel the pointer would be put on for the same point; NaN and far-off points hit none.
    constexpr float farthest = 1e9f;
    if (!(std::fabs(x) < farthest && std::fabs(y) < farthest)) return cannotComplete;
    const POINT point{static_cast<LONG>(std::floor(x + 0.5f)),
                      static_cast<LONG>(std::floor(y + 0.5f))};
    const HWND hit = WindowFromPoint(point);
    if (!hit) return noValue;
    const HWND top = GetAncestor(hit, GA_ROOT);
    DWORD pid = 0;
    GetWindowThreadProcessId(top ? top : hit, &pid);
    if (!pid) return cannotComplete;
    *element =
        new AccessibilityObject{AccessibilityObject::element, static_cast<int32_t>(pid), {}, {}};
    return axSuccess;
}

void elementPid(AccessibilityObject* element, int32_t* pid) {
    if (element && element->pid) *pid = *element->pid;
}

std::optional<std::string> textValue(AccessibilityObject* value) {
    if (!value || value->kind != AccessibilityObject::text) return std::nullopt;
    return value->value;
}

void releaseAccessibilityObject(AccessibilityObject* object) { delete object; }

}  // namespace platform
