#include "protocol/commands.h"

#include <chrono>
#include <cstdio>
#include <string_view>

#include "access/secure_focus.h"
#include "access/trust.h"
#include "apps/launch.h"
#include "apps/lookup.h"
#include "apps/records.h"
#include "input/keys.h"
#include "input/pointer.h"
#include "input/post.h"
#include "input/typing.h"
#include "platform/trace.h"
#include "protocol/errors.h"
#include "protocol/reply.h"
#include "protocol/request.h"

namespace protocol {

using json = nlohmann::json;

namespace {

using Handler = void (*)(const Request&, json& reply);

void fail(json& reply, const char* error) {
    reply["ok"] = false;
    reply["error"] = error;
}

platform::Point point(const Request& r) { return {r.x, r.y}; }

struct Command {
    std::string_view name;
    Handler handler;
};

// Names are compared in this order; the first equal one wins.
constexpr Command commands[] = {
    {"ping", [](const Request&, json& reply) { reply["version"] = protocolVersion; }},
    {"perms",
     [](const Request&, json& reply) { reply["accessibility"] = accessibility::isTrusted(); }},
    {"promptAccessibility",
     [](const Request&, json& reply) {
         reply["accessibility"] = accessibility::isTrustedAfterPrompt();
     }},
    {"frontmost", [](const Request&, json& reply) { reply["app"] = apps::frontmostApp(); }},
    {"appAt", [](const Request& r, json& reply) { reply["app"] = apps::appAt(r.x, r.y); }},
    {"secureFocus",
     [](const Request&, json& reply) { reply["secure"] = accessibility::focusedIsSecure(); }},
    {"apps", [](const Request&, json& reply) { reply["apps"] = apps::runningApps(); }},
    {"resolve",
     [](const Request& r, json& reply) {
         apps::Resolution resolved = apps::resolveApp(textField(r.object, "name"));
         reply["app"] = std::move(resolved.app);
         reply["found"] = resolved.found;
     }},
    {"open",
     [](const Request& r, json& reply) {
         std::optional<json> app = apps::openApp(textField(r.object, "name"));
         if (!app) return fail(reply, errors::appNotInstalled);  // and no "app" key
         reply["app"] = std::move(*app);
     }},
    {"move",
     [](const Request& r, json&) {
         input::mouse(platform::MouseType::moved, point(r), platform::MouseButton::left);
     }},
    {"click",
     [](const Request& r, json&) {
         input::click(point(r), textField(r.object, "button", "left"),
                      toInt64(numberField(r.object, "count", 1.0)));
     }},
    {"drag",
     [](const Request& r, json&) {
         input::drag(point(r),
                     {numberField(r.object, "x2", r.x), numberField(r.object, "y2", r.y)});
     }},
    {"scroll",
     [](const Request& r, json&) {
         input::scroll(point(r), toInt32(numberField(r.object, "dx", 0.0)),
                       toInt32(numberField(r.object, "dy", 0.0)));
     }},
    {"type", [](const Request& r, json&) { input::typeText(textField(r.object, "text")); }},
    {"key",
     [](const Request& r, json& reply) {
         if (!input::pressCombo(textField(r.object, "keys")))
             fail(reply, errors::unknownCombination);
     }},
};

}  // namespace

namespace {

json perform(json request) {
    json reply = json::object();
    const auto id = request.find("id");
    reply["id"] = id == request.end() ? json(0) : std::move(*id);
    reply["ok"] = true;

    const Request r{request, numberField(request, "x", 0.0), numberField(request, "y", 0.0)};
    const std::string cmd = textField(request, "cmd");
    for (const Command& command : commands) {
        if (command.name == cmd) {
            command.handler(r, reply);
            return reply;
        }
    }
    fail(reply, errors::unknownCommand);
    return reply;
}

// What a request typed is named only when the operator asked for it: it may be a password.
std::string tracedText(const json& request) {
    if (!platform::tracingText()) return "";
    for (const char* key : {"text", "keys"}) {
        const json* value = field(request, key);
        if (value && value->is_string()) {
            return std::string(" ") + key + "=" +
                   platform::traceWord(value->get_ref<const std::string&>(), true);
        }
    }
    return "";
}

std::string tracedId(const json& id) {
    if (id.is_string()) return platform::traceWord(id.get_ref<const std::string&>(), true);
    return platform::traceWord(serializeReply(id).value_or("?"));
}

}  // namespace

json handleRequest(json request) {
    if (!platform::tracing()) return perform(std::move(request));
    const auto started = std::chrono::steady_clock::now();
    const std::string cmd = textField(request, "cmd");
    const std::string text = cmd == "type" || cmd == "key" ? tracedText(request) : "";
    json reply = perform(std::move(request));
    const std::chrono::duration<double, std::milli> took =
        std::chrono::steady_clock::now() - started;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", took.count());
    std::string line =
        "request cmd=" + platform::traceWord(cmd) + " id=" + tracedId(reply["id"]) + " ms=" + ms;
    if (const auto error = reply.find("error"); error != reply.end()) {
        line += " error=" + platform::traceWord(error->get_ref<const std::string&>(), true);
    }
    platform::trace(line + text);
    return reply;
}

}  // namespace protocol
