// Folders and file URLs on macOS, through Foundation's NSFileManager and NSURL, and where
// installed applications live.
//
// Availability, for the macOS 12 deployment target: homeDirectoryForCurrentUser needs 10.12;
// NSURL's URLByDeletingPathExtension and lastPathComponent need 10.6;
// contentsOfDirectoryAtPath:error: needs 10.5; fileURLWithPath: and path date from 10.0.
#include "platform/workspace.h"

#import <Foundation/Foundation.h>

#include "platform/macos/bridge_mac.h"

namespace platform {

// Foundation hands back autoreleased objects, and the helper's thread has no pool of its own:
// each call drains what it made.

Url homeDirectoryForCurrentUser() {
    @autoreleasepool {
        return urlOf([NSFileManager defaultManager].homeDirectoryForCurrentUser).value_or(Url{});
    }
}

std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path) {
    @autoreleasepool {
        NSString* folder = nsString(path);
        NSArray<NSString*>* entries =
            folder ? [[NSFileManager defaultManager] contentsOfDirectoryAtPath:folder error:nil]
                   : nil;
        if (!entries) return std::nullopt;
        std::vector<std::string> names;
        for (NSString* entry in entries) {
            // Names on disk are UTF-8; one that is not could not be asked for again anyway.
            if (std::optional<std::string> name = utf8(entry)) names.push_back(*name);
        }
        return names;
    }
}

// NSURL makes a relative path absolute against the working folder and drops a trailing "/".
Url fileUrlWithPath(const std::string& path) {
    @autoreleasepool {
        return urlOf(nsUrl(path)).value_or(Url{path});
    }
}

std::string lastPathComponentWithoutExtension(const Url& url) {
    @autoreleasepool {
        return utf8(nsUrl(url.path).URLByDeletingPathExtension.lastPathComponent).value_or("");
    }
}

// Worked out at each call, so that the home folder is never remembered between requests.
std::vector<std::string> applicationFolders() {
    return {
        "/Applications",
        "/System/Applications",
        "/System/Applications/Utilities",
        "/Applications/Utilities",
        homeDirectoryForCurrentUser().path + "/Applications",
    };
}

std::string applicationBundleEnding() { return ".app"; }

// Finder shows a bundle by its folder's name, which the folder search has compared already.
std::vector<NamedApplication> installedApplicationNames() { return {}; }

}  // namespace platform
