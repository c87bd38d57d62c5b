// The fields of one request as the commands read them: a flat view of the request object, made
// straight from the line for the common shape, or from the full decoder's tree for any other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace protocol {

// The keys that some command reads; every other key of a request is ignored.
enum class Key : std::uint8_t {
    id,
    cmd,
    x,
    y,
    x2,
    y2,
    button,
    count,
    dx,
    dy,
    text,
    keys,
    name,
    modifiers
};
inline constexpr std::size_t keyCount = 14;

std::optional<Key> keyNamed(std::string_view name);

// One value of a request; only the member that its kind names is set. Texts point into the
// line, and trees into the decoded object, that the view was made from; either outlives the view.
struct Value {
    enum class Kind : std::uint8_t { absent, text, integer, real, boolean, null, tree };
    Kind kind = Kind::absent;
    bool boolean;
    std::int64_t integer;
    double real;
    std::string_view text;
    const nlohmann::json* tree;
};

struct RequestView {
    std::array<Value, keyCount> values;
    Value& operator[](Key key) { return values[static_cast<std::size_t>(key)]; }
    const Value& operator[](Key key) const { return values[static_cast<std::size_t>(key)]; }
};

// The view of an object the full decoder gave. "id" stays a tree, to be echoed as it came.
RequestView viewOf(const nlohmann::json& request);

// A number field as a double (true and false as 1 and 0); nothing for any other kind.
std::optional<double> num(const Value& value);

std::string_view textField(const RequestView& request, Key key, std::string_view fallback = {});
double numberField(const RequestView& request, Key key, double fallback);

}  // namespace protocol
