#include "platform/wayland/input_method_wayland.h"

#include <wayland-client.h>

#include "input-method-unstable-v2-client-protocol.h"
#include "platform/trace.h"

namespace platform::wayland {

namespace {

InputMethod& methodOf(void* data) { return *static_cast<InputMethod*>(data); }

void activated(void* data, zwp_input_method_v2*) { methodOf(data).pendingActive = true; }

// The text input has gone (focus moved, the field closed): a commit the compositor takes after
// this reaches nobody, and one sent before may not have been taken yet.
void deactivated(void* data, zwp_input_method_v2*) {
    InputMethod& method = methodOf(data);
    method.pendingActive = false;
    if (method.commitsUnchecked > 0) method.interrupted = true;
}

// The text around the cursor, why it changed, and what the field holds: the helper only adds
// text at the cursor, which needs none of them.
void surroundingText(void*, zwp_input_method_v2*, const char*, uint32_t, uint32_t) {}
void textChangeCause(void*, zwp_input_method_v2*, uint32_t) {}
void contentType(void*, zwp_input_method_v2*, uint32_t, uint32_t) {}

void done(void* data, zwp_input_method_v2*) {
    InputMethod& method = methodOf(data);
    ++method.dones;
    method.active = method.pendingActive;
}

void unavailable(void* data, zwp_input_method_v2*) {
    InputMethod& method = methodOf(data);
    method.unavailable = true;
    method.active = method.pendingActive = false;
    if (method.commitsUnchecked > 0) method.interrupted = true;
    if (tracing()) trace("wayland input method: another one has the seat");
}

const zwp_input_method_v2_listener listener = {activated,   deactivated, surroundingText,
                                               textChangeCause, contentType, done,
                                               unavailable};

}  // namespace

InputMethod* createInputMethod(Connection& connection) {
    if (!connection.inputMethods || !connection.seat) return nullptr;
    auto* method = new InputMethod;
    method->object =
        zwp_input_method_manager_v2_get_input_method(connection.inputMethods, connection.seat);
    zwp_input_method_v2_add_listener(method->object, &listener, method);
    return method;
}

bool readyForText(const InputMethod& method) { return method.active && !method.unavailable; }

void commitText(InputMethod& method, const std::string& text) {
    zwp_input_method_v2_commit_string(method.object, text.c_str());
    zwp_input_method_v2_commit(method.object, method.dones);
    ++method.commitsUnchecked;
}

void commitsTaken(InputMethod& method) { method.commitsUnchecked = 0; }

bool commitsKept(InputMethod& method) {
    const bool kept = !method.interrupted;
    method.commitsUnchecked = 0;
    method.interrupted = false;
    return kept;
}

}  // namespace platform::wayland
