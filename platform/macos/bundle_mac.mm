// Application bundles on disk, read through Foundation's NSBundle.
//
// Availability, for the macOS 12 deployment target: initWithURL: needs 10.6;
// objectForInfoDictionaryKey: and bundleIdentifier date from 10.0.
#include "platform/workspace.h"

#import <Foundation/Foundation.h>

#include "platform/macos/bridge_mac.h"

namespace platform {

// Strong under ARC: the bundle lives as long as the last handle to it.
struct Bundle {
    NSBundle* bundle;
};

// Foundation hands back autoreleased objects, and the helper's thread has no pool of its own:
// each call drains what it made.

BundleRef bundleAtUrl(const Url& url) {
    @autoreleasepool {
        NSURL* location = nsUrl(url.path);
        NSBundle* bundle = location ? [[NSBundle alloc] initWithURL:location] : nil;
        if (!bundle) return nullptr;
        return std::make_shared<Bundle>(Bundle{bundle});
    }
}

InfoValue infoValue(const Bundle& bundle, const std::string& key) {
    @autoreleasepool {
        NSString* name = nsString(key);
        id value = name ? [bundle.bundle objectForInfoDictionaryKey:name] : nil;
        if (!value) return {};
        if (![value isKindOfClass:[NSString class]]) return {true, std::nullopt};
        return {true, utf8(value)};
    }
}

std::optional<std::string> bundleIdentifier(const Bundle& bundle) {
    @autoreleasepool {
        return utf8(bundle.bundle.bundleIdentifier);
    }
}

}  // namespace platform
