#include "protocol/request.h"

#include <cmath>
#include <limits>

namespace protocol {

using json = nlohmann::json;

std::optional<json> parseRequest(std::string_view line) {
    // No JSON text holds a raw NUL byte, and the reader would take one for the end of its input,
    // accepting whatever came before it.
    if (line.find('\0') != std::string_view::npos) return std::nullopt;
    // The reader keeps every byte it skips until its next token, so white space around the value
    // would cost memory in proportion; it means nothing there and is left out. A byte-order mark
    // counts only as the very first bytes, so the space before one stays.
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!line.empty() && isSpace(line.back())) line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(" \t\n\r");
    if (first != std::string_view::npos && line[first] != '\xEF') line.remove_prefix(first);
    // The reader rejects invalid UTF-8, lone surrogates and text after the value; with
    // exceptions off a rejected line comes back discarded.
    json value = json::parse(line.begin(), line.end(), nullptr, false);
    if (!value.is_object()) return std::nullopt;
    return value;
}

std::optional<double> num(const json* value) {
    if (!value) return std::nullopt;
    switch (value->type()) {
        // Integers convert to the nearest double; floats parsed beyond 64 bits already are one.
        case json::value_t::number_integer:
            return static_cast<double>(value->get<int64_t>());
        case json::value_t::number_unsigned:
            return static_cast<double>(value->get<uint64_t>());
        case json::value_t::number_float:
            return value->get<double>();
        // The first platform's JSON reader hands booleans over as the numbers 1 and 0, and the
        // parent may rely on that.
        case json::value_t::boolean:
            return value->get<bool>() ? 1.0 : 0.0;
        default:
            return std::nullopt;
    }
}

namespace {

template <typename Int>
Int truncateSaturating(double value) {
    if (std::isnan(value)) return 0;
    // Both bounds are powers of two, so they are exact as doubles.
    constexpr double upper = -static_cast<double>(std::numeric_limits<Int>::min());
    const double truncated = std::trunc(value);
    if (truncated >= upper) return std::numeric_limits<Int>::max();
    if (truncated < -upper) return std::numeric_limits<Int>::min();
    return static_cast<Int>(truncated);
}

}  // namespace

int64_t toInt64(double value) { return truncateSaturating<int64_t>(value); }
int32_t toInt32(double value) { return truncateSaturating<int32_t>(value); }

const json* field(const json& request, const char* key) {
    const auto it = request.find(key);
    return it == request.end() ? nullptr : &*it;
}

std::string textField(const json& request, const char* key, std::string_view fallback) {
    const json* value = field(request, key);
    if (value && value->is_string()) return value->get<std::string>();
    return std::string{fallback};
}

double numberField(const json& request, const char* key, double fallback) {
    return num(field(request, key)).value_or(fallback);
}

}  // namespace protocol
