#include "platform/x11/errors_x11.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/trace.h"

namespace platform::x11 {

namespace {

// The extensions the helper speaks. Their request codes are the server's choice; they are learnt
// once, when tracing, since an error handler may not ask the server anything.
constexpr std::array<const char*, 4> extensionNames = {"XTEST", "XInputExtension", "XKEYBOARD",
                                                       "X-Resource"};
std::array<int, extensionNames.size()> extensionCodes{};
std::once_flag extensionCodesLearnt;

void learnExtensionCodes(Display* display) {
    std::call_once(extensionCodesLearnt, [display] {
        for (std::size_t i = 0; i < extensionNames.size(); ++i) {
            int event = 0, error = 0;
            if (!XQueryExtension(display, extensionNames[i], &extensionCodes[i], &event, &error)) {
                extensionCodes[i] = 0;
            }
        }
    });
}

// A request's name from Xlib's error database ("X_XTestFakeInput", " XkbLatchLockState"), bare.
std::string databaseName(Display* display, const std::string& key) {
    char text[128] = "";
    XGetErrorDatabaseText(display, "XRequest", key.c_str(), "", text, sizeof text);
    std::string name = text;
    name.erase(0, name.find_first_not_of(' '));
    if (name.starts_with("X_")) name.erase(0, 2);
    return name;
}

// "GetProperty(20)", "XTestFakeInput(132.2)", or the codes alone for an extension not known.
std::string requestName(Display* display, const XErrorEvent& error) {
    const int major = error.request_code;
    if (major < 128)
        return databaseName(display, std::to_string(major)) + "(" + std::to_string(major) + ")";
    const std::string codes = std::to_string(major) + "." + std::to_string(error.minor_code);
    for (std::size_t i = 0; i < extensionNames.size(); ++i) {
        if (extensionCodes[i] != major) continue;
        const std::string name =
            databaseName(display, extensionNames[i] + ("." + std::to_string(error.minor_code)));
        if (!name.empty()) return name + "(" + codes + ")";
    }
    return codes;
}

// "BadValue", without the explanation that follows it.
std::string errorName(Display* display, int code) {
    char text[128] = "";
    XGetErrorText(display, code, text, sizeof text);
    const std::string name = text;
    return name.substr(0, name.find(' '));
}

int traceError(Display* display, XErrorEvent* error) {
    if (!tracing()) return 0;
    char value[24];
    std::snprintf(value, sizeof value, "0x%lx", error->resourceid);
    // As Xlib's own message: the bad value of a BadValue, the resource of anything else.
    const char* what = error->error_code == BadValue ? " value=" : " resource=";
    trace("x11 error request=" + requestName(display, *error) +
          " code=" + errorName(display, error->error_code) + what + value);
    return 0;
}

// Xlib's default prints and then ends the process; the exit handler set per display decides
// what follows.
int quietIOError(Display*) { return 0; }

void traceOpening(const char* use, bool opened) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return trace(std::string("x11 ") + use + " display: DISPLAY is not set");
    trace(std::string("x11 ") + use + " display " + traceWord(name) +
          (opened ? " opened" : " refused"));
}

}  // namespace

Display* openDisplay(const char* use) {
    XSetErrorHandler(traceError);
    XSetIOErrorHandler(quietIOError);
    Display* display = XOpenDisplay(nullptr);
    if (tracing()) {
        traceOpening(use, display != nullptr);
        if (display) learnExtensionCodes(display);
    }
    return display;
}

void traceLostDisplay(const char* use) {
    if (tracing()) trace(std::string("x11 ") + use + " display lost");
}

}  // namespace platform::x11
