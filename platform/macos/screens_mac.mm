// Displays and the pointer on macOS, in the global display space of points that CoreGraphics
// events use: the main display's top-left corner is the origin, y grows downwards.
//
// Availability, for the macOS 12 deployment target: CGGetActiveDisplayList, CGDisplayBounds and
// CGMainDisplayID date from 10.0, CGEventCreate and CGEventGetLocation from 10.4,
// CGDisplayCopyDisplayMode, CGDisplayModeGetWidth and CGDisplayModeRelease from 10.6,
// CGDisplayModeGetPixelWidth from 10.8.
#include "platform/screens.h"

#import <ApplicationServices/ApplicationServices.h>

namespace platform {

namespace {

// Device pixels per point of the display's current mode: 2 on a Retina display at its default
// resolution, 1 on most others, anything between for a scaled mode.
double backingScale(CGDirectDisplayID display) {
    CGDisplayModeRef mode = CGDisplayCopyDisplayMode(display);
    if (!mode) return 1;
    const size_t points = CGDisplayModeGetWidth(mode);
    const size_t pixels = CGDisplayModeGetPixelWidth(mode);
    CGDisplayModeRelease(mode);
    return points == 0 ? 1 : static_cast<double>(pixels) / static_cast<double>(points);
}

}  // namespace

std::vector<Screen> screens() {
    @autoreleasepool {
        uint32_t count = 0;
        if (CGGetActiveDisplayList(0, nullptr, &count) != kCGErrorSuccess || count == 0) return {};
        std::vector<CGDirectDisplayID> displays(count);
        if (CGGetActiveDisplayList(count, displays.data(), &count) != kCGErrorSuccess) return {};
        displays.resize(count);
        const CGDirectDisplayID main = CGMainDisplayID();
        std::vector<Screen> all;
        for (const CGDirectDisplayID display : displays) {
            const CGRect bounds = CGDisplayBounds(display);
            all.push_back({bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height,
                           backingScale(display), display == main});
        }
        return all;
    }
}

std::optional<Point> pointerLocation() {
    @autoreleasepool {
        // An event made now, from no source, carries the pointer's current place.
        CGEventRef now = CGEventCreate(nullptr);
        if (!now) return std::nullopt;
        const CGPoint at = CGEventGetLocation(now);
        CFRelease(now);
        return Point{at.x, at.y};
    }
}

}  // namespace platform
