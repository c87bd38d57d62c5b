// Chooses the keyboard layout for the smoke test, and puts back the one it found: "current" names
// the keyboard layout in use, "select ID" enables the layout with that input source ID if it is
// not enabled and selects it, "disable ID" disables it again. One JSON line each; {"error": ...}
// and status 1 when it cannot. The Text Input Sources calls are documented in Carbon's
// HIToolbox (TextInputSources.h), from macOS 10.5.
#include <Carbon/Carbon.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string idOf(TISInputSourceRef source) {
    const auto id =
        static_cast<CFStringRef>(TISGetInputSourceProperty(source, kTISPropertyInputSourceID));
    char buffer[256] = "";
    if (id) CFStringGetCString(id, buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

// The installed input source with this ID, enabled or not; null when there is none. The caller
// releases it.
TISInputSourceRef installed(const char* id) {
    CFStringRef wanted = CFStringCreateWithCString(nullptr, id, kCFStringEncodingUTF8);
    const void* keys[] = {kTISPropertyInputSourceID};
    const void* values[] = {wanted};
    CFDictionaryRef filter = CFDictionaryCreate(
        nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFArrayRef sources = TISCreateInputSourceList(filter, true);
    TISInputSourceRef source = nullptr;
    if (sources && CFArrayGetCount(sources) > 0) {
        source = static_cast<TISInputSourceRef>(
            const_cast<void*>(CFRetain(CFArrayGetValueAtIndex(sources, 0))));
    }
    if (sources) CFRelease(sources);
    CFRelease(filter);
    CFRelease(wanted);
    return source;
}

int fail(const char* what, const char* id) {
    std::printf("{\"error\":\"%s %s\"}\n", what, id);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "current") == 0) {
        TISInputSourceRef current = TISCopyCurrentKeyboardLayoutInputSource();
        if (!current) return fail("no current keyboard layout", "");
        std::printf("{\"current\":\"%s\"}\n", idOf(current).c_str());
        CFRelease(current);
        return 0;
    }
    if (argc != 3 ||
        (std::strcmp(argv[1], "select") != 0 && std::strcmp(argv[1], "disable") != 0)) {
        std::fprintf(stderr, "usage: input_source current | select ID | disable ID\n");
        return 2;
    }
    const char* id = argv[2];
    const bool disabling = std::strcmp(argv[1], "disable") == 0;
    TISInputSourceRef source = installed(id);
    if (!source) return fail("no installed input source", id);
    OSStatus status = noErr;
    bool enabled = false;
    if (disabling) {
        status = TISDisableInputSource(source);
    } else {
        const auto isEnabled = static_cast<CFBooleanRef>(
            TISGetInputSourceProperty(source, kTISPropertyInputSourceIsEnabled));
        if (!isEnabled || !CFBooleanGetValue(isEnabled)) {
            status = TISEnableInputSource(source);
            enabled = status == noErr;
        }
        if (status == noErr) status = TISSelectInputSource(source);
    }
    CFRelease(source);
    if (status != noErr) return fail(disabling ? "cannot disable" : "cannot select", id);
    std::printf("{\"done\":\"%s\",\"enabled\":%s}\n", id, enabled ? "true" : "false");
    return 0;
}
