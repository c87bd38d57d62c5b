/*
 * Runs the command a request names and gives back what its reply holds besides the id.
 * performRequest is the way in: with tracing off it goes straight to perform, otherwise it times
 * perform and writes one trace line. perform reads x and y once, finds the name in the table and
 * calls its handler, which adds results to the reply or marks it failed. Handlers share no state
 * here; textOf and numberOf read their other fields and supply the defaults.
 */
#include "protocol/commands.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "access/secure_focus.h"
#include "access/trust.h"
#include "apps/launch.h"
#include "apps/lookup.h"
#include "apps/records.h"
#include "input/keys.h"
#include "input/modifiers.h"
#include "input/pointer.h"
#include "input/post.h"
#include "input/screens.h"
#include "input/typing.h"
#include "platform/trace.h"
#include "protocol/errors.h"
#include "protocol/request.h"

namespace protocol {

namespace {

using Handler = void (*)(const Request&, Reply& reply);

platform::Point point(const Request& r) { return {r.x, r.y}; }

// Copies the field's text into a string of its own. An absent field, or one that is not text,
// gives the fallback: a null button clicks with the left one.
std::string textOf(const Request& r, Key key, std::string_view fallback = {}) {
    return std::string(textField(r.fields, key, fallback));
}

double numberOf(const Request& r, Key key, double fallback) {
    return numberField(r.fields, key, fallback);
}

// The modifiers a click or drag holds: none when the field is absent or not a text.
std::optional<uint64_t> modifiersOf(const Request& r) {
    // An empty text gives a value with no modifiers in it, while one naming another key, such as
    // "shift+a", gives no value, and the caller must fail the request.
    return input::modifierFlags(textOf(r, Key::modifiers));
}

struct Command {
    std::string_view name;
    // A plain function pointer is enough because the handlers capture nothing, and it lets the
    // table be constexpr.
    Handler handler;
};

// Names are compared in this order; the first equal one wins.
constexpr Command commands[] = {
    {"ping", [](const Request&, Reply& reply) { addResult(reply, "version", protocolVersion); }},
    {"perms", [](const Request&,
                 Reply& reply) { addResult(reply, "accessibility", accessibility::isTrusted()); }},
    {"promptAccessibility",
     [](const Request&, Reply& reply) {
         addResult(reply, "accessibility", accessibility::isTrustedAfterPrompt());
     }},
    {"frontmost",
     [](const Request&, Reply& reply) { addResult(reply, "app", apps::frontmostApp()); }},
    {"appAt",
     [](const Request& r, Reply& reply) { addResult(reply, "app", apps::appAt(r.x, r.y)); }},
    {"secureFocus",
     [](const Request&, Reply& reply) {
         addResult(reply, "secure", accessibility::focusedIsSecure());
     }},
    {"apps", [](const Request&, Reply& reply) { addResult(reply, "apps", apps::runningApps()); }},
    {"resolve",
     [](const Request& r, Reply& reply) {
         apps::Resolution resolved = apps::resolveApp(textOf(r, Key::name));
         addResult(reply, "app", std::move(resolved.app));
         // Needed beside "app", since an unresolved name still writes an app: the empty object.
         addResult(reply, "found", resolved.found);
     }},
    {"open",
     [](const Request& r, Reply& reply) {
         std::optional<apps::Opening> opened = apps::openApp(textOf(r, Key::name));
         if (!opened) return fail(reply, errors::appNotInstalled);  // and no "app" key
         // No return here, unlike the line above: the failed reply still gets its app.
         if (opened->launchFailed) fail(reply, errors::launchFailed);
         addResult(reply, "app", std::move(opened->app));
     }},
    {"move",
     [](const Request& r, Reply&) {
         input::mouse(platform::MouseType::moved, point(r), platform::MouseButton::left);
     }},
    {"click",
     [](const Request& r, Reply& reply) {
         const std::optional<uint64_t> modifiers = modifiersOf(r);
         // Checked before any event is posted, so a refused click does not even move the pointer.
         if (!modifiers) return fail(reply, errors::unknownCombination);
         // The count is cut to a whole number here and limited afterwards: 2.9 clicks twice, and
         // 1e300 saturates and ends as three clicks.
         input::click(point(r), textOf(r, Key::button, "left"),
                      toInt64(numberOf(r, Key::count, 1.0)), *modifiers);
     }},
    {"drag",
     [](const Request& r, Reply& reply) {
         const std::optional<uint64_t> modifiers = modifiersOf(r);
         if (!modifiers) return fail(reply, errors::unknownCombination);
         // Each end coordinate falls back to its own start: x 3, y 4 and x2 10 without y2 drag
         // from 3,4 to 10,4.
         input::drag(point(r), {numberOf(r, Key::x2, r.x), numberOf(r, Key::y2, r.y)},
                     textOf(r, Key::button, "left"), *modifiers);
     }},
    {"scroll",
     [](const Request& r, Reply&) {
         // toInt32 drops the fraction and saturates: 3.99 scrolls by 3, and 1e300 becomes
         // 2147483647.
         input::scroll(point(r), toInt32(numberOf(r, Key::dx, 0.0)),
                       toInt32(numberOf(r, Key::dy, 0.0)));
     }},
    {"type",
     [](const Request& r, Reply& reply) {
         if (!input::typeText(textOf(r, Key::text))) fail(reply, errors::textNotTyped);
     }},
    {"key",
     [](const Request& r, Reply& reply) {
         // False means the combination was not understood; key events the system lost still leave
         // the reply a success.
         if (!input::pressCombo(textOf(r, Key::keys))) fail(reply, errors::unknownCombination);
     }},
    {"screens",
     [](const Request&, Reply& reply) {
         addResult(reply, "screens", input::screenLayout());
     }},
    {"pointer",
     [](const Request&, Reply& reply) {
         // One call serves both numbers, so x and y belong to the same moment.
         const platform::Point at = input::pointerPlace();
         addResult(reply, "x", at.x);
         addResult(reply, "y", at.y);
     }},
};

Reply perform(const RequestView& request) {
    Reply reply;
    // r refers to the request instead of copying it, so a handler must not keep it beyond the
    // call.
    const Request r{request, numberField(request, Key::x, 0.0), numberField(request, Key::y, 0.0)};
    // A cmd that is absent or not text reads as empty, equals no name in the table and ends as an
    // unknown command.
    const std::string_view cmd = textField(request, Key::cmd);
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
std::string tracedText(const RequestView& request) {
    if (!platform::tracingText()) return "";
    // The first of the two that is a text wins, so a request carrying both shows "text" alone,
    // even for "key".
    for (const auto& [key, name] : {std::pair{Key::text, "text"}, std::pair{Key::keys, "keys"}}) {
        if (request[key].kind == Value::Kind::text) {
            return std::string(" ") + name + "=" + platform::traceWord(request[key].text, true);
        }
    }
    return "";
}

std::string tracedId(const Value& id) {
    if (id.kind == Value::Kind::text) return platform::traceWord(id.text, true);
    // A text id can also arrive inside a decoded tree; it is unwrapped here so that both forms are
    // traced alike.
    if (id.kind == Value::Kind::tree && id.tree->is_string()) {
        return platform::traceWord(id.tree->get_ref<const std::string&>(), true);
    }
    // Other ids, such as numbers, null and lists, are traced as the JSON written for them, or as
    // "?" when that fails.
    std::string written;
    return platform::traceWord(writeValue(written, id) ? written : "?");
}

}  // namespace

Reply performRequest(const RequestView& request) {
    if (!platform::tracing()) return perform(request);
    const auto started = std::chrono::steady_clock::now();
    const std::string_view cmd = textField(request, Key::cmd);
    // For other commands a stray "text" or "keys" field stays out of the trace, even when showing
    // text was asked for.
    const std::string text = cmd == "type" || cmd == "key" ? tracedText(request) : "";
    Reply reply = perform(request);
    const std::chrono::duration<double, std::milli> took =
        std::chrono::steady_clock::now() - started;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", took.count());
    std::string line = "request cmd=" + platform::traceWord(cmd) +
                       " id=" + tracedId(request[Key::id]) + " ms=" + ms;
    if (reply.error) line += std::string(" error=") + platform::traceWord(reply.error, true);
    platform::trace(line + text);
    return reply;
}

}  // namespace protocol
