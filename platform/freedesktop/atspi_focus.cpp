#include "platform/freedesktop/atspi_focus.h"

// The accessibility library first: Xlib defines macros (Bool, None) that GLib's headers use.
#include <atspi/atspi.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/trace.h"

namespace platform::freedesktop {

namespace {

// Calls to an application that has stopped answering give up after this; the helper's one
// thread must not wait on it for long.
constexpr int callTimeoutMs = 800;
// Pending bus messages dispatched per call, so that signals nobody listens to do not pile up.
constexpr int maxDispatches = 1000;

// GLib and the AT-SPI library warn on stderr about a missing bus and unanswered calls; the helper
// writes nothing there.
GLogWriterOutput dropStructured(GLogLevelFlags, const GLogField*, gsize, gpointer) {
    return G_LOG_WRITER_HANDLED;
}
void dropMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}
void dropPrint(const gchar*) {}

// The places the library finds the accessibility bus through. Without any of them it would fall
// back to D-Bus autolaunch, which starts a bus daemon of its own: the helper must not leave
// processes behind for a question.
bool busMayExist(bool displayNamesBus) {
    for (const char* name : {"AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0) {
        return true;
    }
    return displayNamesBus;
}

// Whether the accessibility bus can be reached now. The library's own calls end the process
// (g_error) when it cannot, so nothing else is called before this has said yes.
bool connected() {
    static bool started = false;
    if (!started) {
        g_log_set_writer_func(dropStructured, nullptr, nullptr);
        g_log_set_default_handler(dropMessage, nullptr);
        g_set_print_handler(dropPrint);
        g_set_printerr_handler(dropPrint);
        atspi_set_timeout(callTimeoutMs, callTimeoutMs);
        // A failed first connection is tried again below, on every call.
        atspi_init();
        started = true;
    }
    if (!atspi_get_a11y_bus()) {
        if (tracing()) trace("atspi atspi_get_a11y_bus failed: no accessibility bus");
        return false;
    }
    for (int i = 0; i < maxDispatches && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    return true;
}

template <typename T>
struct Unref {
    void operator()(T* object) const {
        if (object) g_object_unref(object);
    }
};
template <typename T>
using Ref = std::unique_ptr<T, Unref<T>>;

// Clears the error a call left, so that the next call starts clean, and names it in the trace.
bool failed(GError*& error, const char* call) {
    if (!error) return false;
    if (tracing()) {
        trace(std::string("atspi ") + call +
              " failed: " + traceWord(error->message ? error->message : ""));
    }
    g_error_free(error);
    error = nullptr;
    return true;
}

std::optional<std::string> focusedRole(AtspiAccessible* application) {
    GError* error = nullptr;
    const Ref<AtspiCollection> collection(atspi_accessible_get_collection_iface(application));
    if (!collection) return std::nullopt;
    GArray* states = g_array_new(FALSE, FALSE, sizeof(AtspiStateType));
    const AtspiStateType focused = ATSPI_STATE_FOCUSED;
    g_array_append_val(states, focused);
    const Ref<AtspiStateSet> set(atspi_state_set_new(states));
    g_array_free(states, TRUE);
    const Ref<AtspiMatchRule> rule(atspi_match_rule_new(
        set.get(), ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_NONE, nullptr,
        ATSPI_Collection_MATCH_NONE, nullptr, ATSPI_Collection_MATCH_NONE, FALSE));
    GArray* matches = atspi_collection_get_matches(
        collection.get(), rule.get(), ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, &error);
    if (failed(error, "atspi_collection_get_matches") || !matches) return std::nullopt;
    std::optional<std::string> role;
    if (matches->len > 0) {
        AtspiAccessible* element = g_array_index(matches, AtspiAccessible*, 0);
        const AtspiRole value = atspi_accessible_get_role(element, &error);
        if (!failed(error, "atspi_accessible_get_role")) {
            gchar* name = atspi_role_get_name(value);
            role = name ? name : "";
            g_free(name);
        }
    }
    for (guint i = 0; i < matches->len; ++i)
        g_object_unref(g_array_index(matches, AtspiAccessible*, i));
    g_array_free(matches, TRUE);
    return role;
}

// Calls `visit` with each application on the bus and its process, until it answers true.
template <typename Visit>
void forEachApplication(bool displayNamesBus, Visit visit) {
    if (!busMayExist(displayNamesBus)) {
        if (tracing()) trace("atspi no accessibility bus to ask");
        return;
    }
    if (!connected()) return;
    GError* error = nullptr;
    const Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) return;
    // The library keeps the desktop's children from the first look and hears of new ones only
    // through signals it may never have asked for: an application that joined later would stay
    // unseen. Each look asks afresh.
    atspi_accessible_clear_cache(desktop.get());
    const gint count = atspi_accessible_get_child_count(desktop.get(), &error);
    if (failed(error, "atspi_accessible_get_child_count")) return;
    for (gint i = 0; i < count; ++i) {
        const Ref<AtspiAccessible> application(
            atspi_accessible_get_child_at_index(desktop.get(), i, &error));
        if (failed(error, "atspi_accessible_get_child_at_index") || !application) continue;
        const guint owner = atspi_accessible_get_process_id(application.get(), &error);
        if (failed(error, "atspi_accessible_get_process_id")) continue;
        if (visit(application.get(), static_cast<int32_t>(owner))) return;
    }
}

}  // namespace

std::optional<std::string> focusedRoleInProcess(int32_t pid, bool displayNamesBus) {
    std::optional<std::string> role;
    forEachApplication(displayNamesBus, [&](AtspiAccessible* application, int32_t owner) {
        if (owner != pid) return false;
        role = focusedRole(application);
        return role.has_value();
    });
    return role;
}

std::vector<AccessibleApplication> accessibleApplications() {
    std::vector<AccessibleApplication> applications;
    forEachApplication(false, [&](AtspiAccessible* application, int32_t owner) {
        GError* error = nullptr;
        gchar* name = atspi_accessible_get_name(application, &error);
        if (!failed(error, "atspi_accessible_get_name") && name) {
            applications.push_back({name, owner});
        }
        g_free(name);
        return false;
    });
    return applications;
}

std::optional<int32_t> activeApplicationPid() {
    std::optional<int32_t> active;
    forEachApplication(false, [&](AtspiAccessible* application, int32_t owner) {
        GError* error = nullptr;
        const gint count = atspi_accessible_get_child_count(application, &error);
        if (failed(error, "atspi_accessible_get_child_count")) return false;
        for (gint i = 0; i < count && !active; ++i) {
            const Ref<AtspiAccessible> window(
                atspi_accessible_get_child_at_index(application, i, &error));
            if (failed(error, "atspi_accessible_get_child_at_index") || !window) continue;
            const Ref<AtspiStateSet> states(atspi_accessible_get_state_set(window.get()));
            if (states && atspi_state_set_contains(states.get(), ATSPI_STATE_ACTIVE))
                active = owner;
        }
        return active.has_value();
    });
    return active;
}

}  // namespace platform::freedesktop
