#include "platform/wayland/input_method_wayland.h"

#include <wayland-client.h>

#include <algorithm>

#include "input-method-unstable-v2-client-protocol.h"
#include "platform/trace.h"

namespace platform::wayland {

namespace {

InputMethod& methodOf(void* data) { return *static_cast<InputMethod*>(data); }

// A new text input (or the same one anew): what the last one told is no longer its text.
void activated(void* data, zwp_input_method_v2*) {
    InputMethod& method = methodOf(data);
    method.pendingActive = true;
    method.pendingToldSurrounding = false;
    method.pendingBeforeCursor.clear();
}

// The text input has gone (focus moved, the field closed): a commit the compositor takes after
// this reaches nobody, and one sent before may not have been taken yet.
void deactivated(void* data, zwp_input_method_v2*) {
    InputMethod& method = methodOf(data);
    method.pendingActive = false;
    if (method.commitsUnchecked > 0) method.interrupted = true;
}

void surroundingText(void* data, zwp_input_method_v2*, const char* text, uint32_t cursor,
                     uint32_t) {
    InputMethod& method = methodOf(data);
    const std::string around = text ? text : "";
    method.pendingToldSurrounding = true;
    method.pendingBeforeCursor = around.substr(0, std::min<std::size_t>(cursor, around.size()));
}

// Why the text changed and what the field holds: the helper only adds text at the cursor,
// which needs neither.
void textChangeCause(void*, zwp_input_method_v2*, uint32_t) {}
void contentType(void*, zwp_input_method_v2*, uint32_t, uint32_t) {}

void done(void* data, zwp_input_method_v2*) {
    InputMethod& method = methodOf(data);
    ++method.dones;
    if (tracing() && method.active != method.pendingActive) {
        trace(std::string("wayland input method: ") +
              (method.pendingActive ? "a text input is active" : "no text input is active"));
    }
    method.active = method.pendingActive;
    method.toldSurrounding = method.pendingToldSurrounding;
    method.beforeCursor = method.pendingBeforeCursor;
}

void unavailable(void* data, zwp_input_method_v2*) {
    InputMethod& method = methodOf(data);
    method.unavailable = true;
    method.active = method.pendingActive = false;
    if (method.commitsUnchecked > 0) method.interrupted = true;
    if (tracing()) trace("wayland input method: another one has the seat");
}

const zwp_input_method_v2_listener listener = {
    activated, deactivated, surroundingText, textChangeCause, contentType, done, unavailable};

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

bool showsBeforeCursor(const InputMethod& method, const std::string& typed) {
    if (!method.toldSurrounding) return true;
    const std::string& before = method.beforeCursor;
    return before.size() >= typed.size() &&
           before.compare(before.size() - typed.size(), typed.size(), typed) == 0;
}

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
