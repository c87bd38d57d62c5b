#include "platform/ibus/library_ibus.h"

#include <dlfcn.h>

#include "platform/trace.h"

namespace platform::ibus {

namespace {

// The name the library has had since IBus 1.5, on every distribution.
constexpr const char* libraryName = "libibus-1.0.so.5";

template <typename Call>
bool find(void* handle, const char* name, Call& call) {
    call = reinterpret_cast<Call>(dlsym(handle, name));
    return call != nullptr;
}

const Library* load() {
    void* handle = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (tracing()) trace("ibus no library " + traceWord(libraryName));
        return nullptr;
    }
    static Library calls;
    const bool complete =
        find(handle, "ibus_init", calls.init) &&
        find(handle, "ibus_get_address", calls.get_address) &&
        find(handle, "ibus_bus_new", calls.bus_new) &&
        find(handle, "ibus_bus_is_connected", calls.bus_is_connected) &&
        find(handle, "ibus_bus_get_connection", calls.bus_get_connection) &&
        find(handle, "ibus_bus_get_global_engine", calls.bus_get_global_engine) &&
        find(handle, "ibus_bus_set_global_engine", calls.bus_set_global_engine) &&
        find(handle, "ibus_bus_current_input_context", calls.bus_current_input_context) &&
        find(handle, "ibus_bus_register_component", calls.bus_register_component) &&
        find(handle, "ibus_component_new", calls.component_new) &&
        find(handle, "ibus_component_add_engine", calls.component_add_engine) &&
        find(handle, "ibus_factory_new", calls.factory_new) &&
        find(handle, "ibus_factory_add_engine", calls.factory_add_engine) &&
        find(handle, "ibus_engine_desc_new", calls.engine_desc_new) &&
        find(handle, "ibus_engine_desc_get_name", calls.engine_desc_get_name) &&
        find(handle, "ibus_engine_desc_get_type", calls.engine_desc_get_type) &&
        find(handle, "ibus_engine_get_type", calls.engine_get_type) &&
        find(handle, "ibus_engine_get_surrounding_text", calls.engine_get_surrounding_text) &&
        find(handle, "ibus_engine_commit_text", calls.engine_commit_text) &&
        find(handle, "ibus_object_get_type", calls.object_get_type) &&
        find(handle, "ibus_serializable_deserialize_object", calls.serializable_deserialize) &&
        find(handle, "ibus_text_new_from_string", calls.text_new_from_string);
    if (!complete) {
        if (tracing()) trace("ibus the library lacks a call the helper makes");
        return nullptr;  // the handle stays: the types a partial load registered may be in use
    }
    return &calls;
}

}  // namespace

const Library* library() {
    static const Library* const calls = load();
    return calls;
}

const Library& loaded() { return *library(); }

}  // namespace platform::ibus
