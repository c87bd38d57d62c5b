// The session bus as GDBus gives it, and the calls the GNOME server makes on it: each answers
// its reply, or nothing when the call failed, which the trace tells.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

namespace platform::gnome {

struct VariantUnref {
    void operator()(GVariant* value) const {
        if (value) g_variant_unref(value);
    }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// The session bus of DBUS_SESSION_BUS_ADDRESS, connected once; null when there is none.
GDBusConnection* sessionBus();

// Whether a process owns `name` on the bus now.
bool hasOwner(GDBusConnection* bus, const char* name);

struct Target {
    const char* name;
    std::string path;
    const char* interface;
};

// A method call that waits for its reply. `arguments` is consumed (a floating reference).
Variant callAndWait(GDBusConnection* bus, const Target& target, const char* method,
                    GVariant* arguments, const char* replyType = nullptr);
// A method call sent without waiting: the calls of one connection reach the service in order,
// and the next call that waits is answered after them.
void callOnly(GDBusConnection* bus, const Target& target, const char* method, GVariant* arguments);

// A property of an object, unboxed; nothing when it cannot be read.
Variant property(GDBusConnection* bus, const Target& target, const char* name);

}  // namespace platform::gnome
