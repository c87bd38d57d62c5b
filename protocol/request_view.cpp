/*
 * Turns a decoded request object into a flat array with one slot per known key, and reads numbers
 * and texts from those slots. viewOf looks up each key name in the object and valueOf sorts what
 * it finds into a kind; num, textField and numberField then go by the kind alone. Texts and trees
 * are borrowed from the object, which must stay alive and unchanged while the view is used.
 */
#include "protocol/request_view.h"

#include "protocol/request.h"

namespace protocol {

using json = nlohmann::json;

namespace {

// The order must be that of the Key enumerators, whose numbers index this table. The names are
// string literals, so data() ends in a NUL, as field needs.
constexpr std::array<std::string_view, keyCount> keyNames = {
    "id",    "cmd", "x",  "y",    "x2",   "y2",   "button",
    "count", "dx",  "dy", "text", "keys", "name", "modifiers",
};

Value valueOf(const json& value) {
    Value v{};
    switch (value.type()) {
        case json::value_t::string:
            v.kind = Value::Kind::text;
            // A reference into the tree, since a copy would be gone when this function returns.
            v.text = value.get_ref<const std::string&>();
            break;
        case json::value_t::boolean:
            v.kind = Value::Kind::boolean;
            v.boolean = value.get<bool>();
            break;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            v.kind = Value::Kind::real;
            // num gives a value for all three number kinds, so there is always one to take.
            // Integers above 2^53 may be rounded here.
            v.real = *num(&value);
            break;
        case json::value_t::null:
            v.kind = Value::Kind::null;
            break;
        default:
            v.kind = Value::Kind::tree;
            v.tree = &value;
    }
    return v;
}

}  // namespace

std::optional<Key> keyNamed(std::string_view name) {
    // By length first: every line names a few keys, and most are one of these.
    auto is = [&](Key key) { return keyNames[static_cast<std::size_t>(key)] == name; };
    // A new key needs an entry under its length here as well as in the table; otherwise its name
    // is not recognised.
    switch (name.size()) {
        case 1:
            if (is(Key::x)) return Key::x;
            if (is(Key::y)) return Key::y;
            break;
        case 2:
            for (const Key key : {Key::id, Key::x2, Key::y2, Key::dx, Key::dy}) {
                if (is(key)) return key;
            }
            break;
        case 3:
            if (is(Key::cmd)) return Key::cmd;
            break;
        case 4:
            for (const Key key : {Key::text, Key::keys, Key::name}) {
                if (is(key)) return key;
            }
            break;
        case 5:
            if (is(Key::count)) return Key::count;
            break;
        case 6:
            if (is(Key::button)) return Key::button;
            break;
        case 9:
            if (is(Key::modifiers)) return Key::modifiers;
            break;
    }
    return std::nullopt;
}

RequestView viewOf(const json& request) {
    RequestView view;
    for (std::size_t i = 0; i < keyCount; ++i) {
        const json* value = field(request, keyNames[i].data());
        if (!value) continue;
        view.values[i] = valueOf(*value);
    }
    // Replaces what the loop stored: as a real, an id of 9007199254740993 would be echoed as
    // 9007199254740992. As a tree it is neither text nor number to the readers below.
    if (const json* id = field(request, "id")) {
        view[Key::id].kind = Value::Kind::tree;
        view[Key::id].tree = id;
    }
    return view;
}

std::optional<double> num(const Value& value) {
    switch (value.kind) {
        case Value::Kind::integer:
            return static_cast<double>(value.integer);
        case Value::Kind::real:
            return value.real;
        case Value::Kind::boolean:
            return value.boolean ? 1.0 : 0.0;
        default:
            return std::nullopt;
    }
}

// The result points into the request's text or into the fallback, so it must not outlive either.
std::string_view textField(const RequestView& request, Key key, std::string_view fallback) {
    const Value& value = request[key];
    return value.kind == Value::Kind::text ? value.text : fallback;
}

double numberField(const RequestView& request, Key key, double fallback) {
    return num(request[key]).value_or(fallback);
}

}  // namespace protocol
