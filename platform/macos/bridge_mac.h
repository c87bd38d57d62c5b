// Conversions between the program's plain values and Foundation's, shared by the macOS service
// files. Objective-C++ under ARC; nothing outside platform/macos includes it. Every call here
// (UTF8String, initWithBytes:length:encoding:, fileURLWithPath:, path) dates from macOS 10.0.
#pragma once

#import <Foundation/Foundation.h>

#include <optional>
#include <string>

#include "platform/workspace.h"

namespace platform {

// Nothing for nil, and for the rare string without a UTF-8 form.
inline std::optional<std::string> utf8(NSString* text) {
    const char* bytes = text.UTF8String;
    if (!bytes) return std::nullopt;
    return std::string{bytes};
}

// nil when the bytes are not UTF-8.
inline NSString* nsString(const std::string& text) {
    return [[NSString alloc] initWithBytes:text.data()
                                    length:text.size()
                                  encoding:NSUTF8StringEncoding];
}

// nil for a path NSURL must not be given: an empty one, or one that is not UTF-8.
inline NSURL* nsUrl(const std::string& path) {
    NSString* text = nsString(path);
    return text.length > 0 ? [NSURL fileURLWithPath:text] : nil;
}

inline std::optional<Url> urlOf(NSURL* url) {
    std::optional<std::string> path = utf8(url.path);
    if (!path) return std::nullopt;
    return Url{*path};
}

}  // namespace platform
