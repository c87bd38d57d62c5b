// Owns an accessibility element or value so that it is released on every path.
#pragma once

#include <memory>

#include "access/accessibility.h"

struct AccessibilityRelease {
    void operator()(platform::AccessibilityObject* object) const {
        platform::releaseAccessibilityObject(object);
    }
};
using AccessibilityPtr = std::unique_ptr<platform::AccessibilityObject, AccessibilityRelease>;
