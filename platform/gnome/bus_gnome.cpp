/*
 * Wraps GDBus for the GNOME backend: one shared session connection, calls that wait for a reply,
 * and calls that do not. hasOwner and property are built on callAndWait, so they share its timeout
 * and its tracing of failures. Replies travel as Variant, which releases them, and an empty one
 * stands for failure.
 */
#include "platform/gnome/bus_gnome.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/trace.h"

namespace platform::gnome {

namespace {

// A service that does not answer within this is taken as gone: the request thread must not
// hang on it.
constexpr int callTimeoutMs = 2000;

void traceFailure(const char* method, GError* error) {
    if (tracing()) {
        trace(std::string("gnome call ") + method +
              " failed: " + traceWord(error ? error->message : "", true));
    }
}

// Whether the session names a bus: its address, or the user bus in the runtime folder. Without
// either, GIO would launch a bus of its own for the X display, which no GNOME session is.
bool sessionNamesBus() {
    // A non-empty address is enough, even if nothing listens there; connecting finds that out.
    // Otherwise the runtime folder must hold a socket named "bus".
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat status {};
    return stat((std::string(runtime) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

GDBusConnection* sessionBus() {
    // Runs once, on the first call, and its result is kept even when null, so a bus that appears
    // later is not noticed. The connection's reference is held for the life of the process.
    static GDBusConnection* const bus = []() -> GDBusConnection* {
        if (!sessionNamesBus()) return nullptr;
        GError* error = nullptr;
        GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!connection) {
            if (tracing()) {
                trace("gnome no session bus: " + traceWord(error ? error->message : "", true));
            }
            g_clear_error(&error);
            return nullptr;
        }
        // The helper decides when it ends, not the bus.
        g_dbus_connection_set_exit_on_close(connection, FALSE);
        return connection;
    }();
    return bus;
}

// A failed call also answers false, so false does not prove that the name is free.
bool hasOwner(GDBusConnection* bus, const char* name) {
    const Variant reply =
        callAndWait(bus, {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus"},
                    "NameHasOwner", g_variant_new("(s)", name), "(b)");
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(reply.get(), "(b)", &owned);
    return owned;
}

Variant callAndWait(GDBusConnection* bus, const Target& target, const char* method,
                    GVariant* arguments, const char* replyType) {
    GError* error = nullptr;
    // With a replyType, a reply of another shape counts as an error, which lets callers unpack
    // without checking; null accepts any shape. A name without an owner fails rather than starting
    // its service.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, target.name, target.path.c_str(), target.interface, method, arguments,
        replyType ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
        callTimeoutMs, nullptr, &error);
    if (!reply) {
        traceFailure(method, error);
        g_clear_error(&error);
    }
    return Variant{reply};
}

// Only a failure to send is traced here. An error in the service stays unknown, because the
// message asks for no reply.
void callOnly(GDBusConnection* bus, const Target& target, const char* method, GVariant* arguments) {
    GDBusMessage* message =
        g_dbus_message_new_method_call(target.name, target.path.c_str(), target.interface, method);
    g_dbus_message_set_body(message, arguments);
    g_dbus_message_set_flags(message,
                             static_cast<GDBusMessageFlags>(G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED |
                                                            G_DBUS_MESSAGE_FLAGS_NO_AUTO_START));
    GError* error = nullptr;
    if (!g_dbus_connection_send_message(bus, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr,
                                        &error)) {
        traceFailure(method, error);
        g_clear_error(&error);
    }
    // Sending does not take over the caller's reference, so it is dropped here whether or not the
    // send worked.
    g_object_unref(message);
}

Variant property(GDBusConnection* bus, const Target& target, const char* name) {
    // The target's own interface travels as an argument, since the call itself goes to the
    // Properties interface of the same object.
    const Variant reply =
        callAndWait(bus, {target.name, target.path, "org.freedesktop.DBus.Properties"}, "Get",
                    g_variant_new("(ss)", target.interface, name), "(v)");
    if (!reply) return {};
    GVariant* value = nullptr;
    // Unpacking "v" gives the inner value with a reference of its own, so it outlives the reply.
    g_variant_get(reply.get(), "(v)", &value);
    return Variant{value};
}

}  // namespace platform::gnome
