#include "protocol/reply.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "text/utf8.h"

namespace protocol {

using json = nlohmann::json;

namespace {

void writeText(std::string& out, const std::string& text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '/':
                out += "\\/";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += hex[byte >> 4];
                    out += hex[byte & 0xf];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

bool writeScalar(std::string& out, const json& value) {
    switch (value.type()) {
        case json::value_t::string:
            writeText(out, value.get_ref<const std::string&>());
            return true;
        case json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            return true;
        case json::value_t::null:
            out += "null";
            return true;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            out += value.dump();
            return true;
        case json::value_t::number_float:
            // JSON has no spelling for infinity or NaN.
            if (!std::isfinite(value.get<double>())) return false;
            out += value.dump();  // shortest form that reads back as the same double
            return true;
        default:
            return false;  // binary values never come from the reader
    }
}

struct Frame {
    const json* container;
    json::const_iterator next;
};

}  // namespace

std::optional<std::string> serializeReply(const json& value) {
    std::string out;
    std::vector<Frame> open;
    // Writes a scalar, or the opening of a container that the loop below then walks.
    auto begin = [&](const json& v) {
        if (!v.is_structured()) return writeScalar(out, v);
        out += v.is_object() ? '{' : '[';
        open.push_back({&v, v.cbegin()});
        return true;
    };
    if (!begin(value)) return std::nullopt;
    while (!open.empty()) {
        Frame& top = open.back();
        if (top.next == top.container->cend()) {
            out += top.container->is_object() ? '}' : ']';
            open.pop_back();
            continue;
        }
        if (top.next != top.container->cbegin()) out += ',';
        if (top.container->is_object()) {
            writeText(out, top.next.key());
            out += ':';
        }
        const json& child = *top.next;
        ++top.next;  // before begin(), which may grow the stack and move `top`
        if (!begin(child)) return std::nullopt;
    }
    if (!text::isValidUtf8(out)) return std::nullopt;
    return out;
}

bool reply(const json& value) {
    std::optional<std::string> line = serializeReply(value);
    if (!line) return true;
    line->push_back('\n');
    return std::fwrite(line->data(), 1, line->size(), stdout) == line->size() &&
           std::fflush(stdout) == 0;
}

}  // namespace protocol
