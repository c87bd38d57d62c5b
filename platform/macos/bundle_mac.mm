// Application bundles on disk: their Info.plist as it is on disk now, with the localised values
// that Foundation's NSBundle finds for the user's language.
//
// Availability, for the macOS 12 deployment target: initWithURL: needs 10.6;
// localizedInfoDictionary, CFBundleCopyInfoDictionaryInDirectory and kCFBundleIdentifierKey date
// from 10.0.
#include "platform/workspace.h"

#import <Foundation/Foundation.h>

#include "platform/macos/bridge_mac.h"

namespace platform {

// Strong under ARC: both live as long as the last handle to them.
struct Bundle {
    NSBundle* bundle;    // for the localised values
    NSDictionary* info;  // the Info.plist, read when the handle was made
};

// NSBundle keeps one object per path for the life of the process, with the Info.plist it read
// the first time: an application updated in place would keep its old values until the helper
// restarts. So the Info.plist is read afresh for every handle, and NSBundle serves only the
// localised values (InfoPlist.strings), which it may still hold from an earlier request.
//
// Foundation hands back autoreleased objects, and the helper's thread has no pool of its own:
// each call drains what it made.

BundleRef bundleAtUrl(const Url& url) {
    @autoreleasepool {
        NSURL* location = nsUrl(url.path);
        NSBundle* bundle = location ? [[NSBundle alloc] initWithURL:location] : nil;
        if (!bundle) return nullptr;
        NSDictionary* info =
            CFBridgingRelease(CFBundleCopyInfoDictionaryInDirectory((__bridge CFURLRef)location));
        return std::make_shared<Bundle>(Bundle{bundle, info});
    }
}

// The localised value first, as objectForInfoDictionaryKey: gives it.
InfoValue infoValue(const Bundle& bundle, const std::string& key) {
    @autoreleasepool {
        NSString* name = nsString(key);
        if (!name) return {};
        id value = [bundle.bundle.localizedInfoDictionary objectForKey:name];
        if (!value) value = [bundle.info objectForKey:name];
        if (!value) return {};
        if (![value isKindOfClass:[NSString class]]) return {true, std::nullopt};
        return {true, utf8(value)};
    }
}

std::optional<std::string> bundleIdentifier(const Bundle& bundle) {
    @autoreleasepool {
        id identifier = [bundle.info objectForKey:(__bridge NSString*)kCFBundleIdentifierKey];
        if (![identifier isKindOfClass:[NSString class]]) return std::nullopt;
        return utf8(identifier);
    }
}

}  // namespace platform
