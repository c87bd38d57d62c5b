// libibus, loaded when the helper first needs it rather than linked: only GNOME sessions type
// through IBus, and a helper linked against it would not start at all where it is not installed.
// The declarations come from the library's own header, so a call through the table has the
// library's types.
#pragma once

#include <ibus.h>

namespace platform::ibus {

struct Library {
    decltype(&::ibus_init) init;
    decltype(&::ibus_get_address) get_address;
    decltype(&::ibus_bus_new) bus_new;
    decltype(&::ibus_bus_is_connected) bus_is_connected;
    decltype(&::ibus_bus_get_connection) bus_get_connection;
    decltype(&::ibus_bus_get_global_engine) bus_get_global_engine;
    decltype(&::ibus_bus_set_global_engine) bus_set_global_engine;
    decltype(&::ibus_bus_current_input_context) bus_current_input_context;
    decltype(&::ibus_bus_register_component) bus_register_component;
    decltype(&::ibus_component_new) component_new;
    decltype(&::ibus_component_add_engine) component_add_engine;
    decltype(&::ibus_factory_new) factory_new;
    decltype(&::ibus_factory_add_engine) factory_add_engine;
    decltype(&::ibus_engine_desc_new) engine_desc_new;
    decltype(&::ibus_engine_desc_get_name) engine_desc_get_name;
    decltype(&::ibus_engine_desc_get_type) engine_desc_get_type;
    decltype(&::ibus_engine_get_type) engine_get_type;
    decltype(&::ibus_engine_get_surrounding_text) engine_get_surrounding_text;
    decltype(&::ibus_engine_commit_text) engine_commit_text;
    decltype(&::ibus_object_get_type) object_get_type;
    decltype(&::ibus_serializable_deserialize_object) serializable_deserialize;
    decltype(&::ibus_text_new_from_string) text_new_from_string;
};

// The library's calls, or null when it is not installed or lacks one of them; loaded once.
const Library* library();

// The library's calls once `library()` has answered them; only for code that runs after.
const Library& loaded();

}  // namespace platform::ibus
