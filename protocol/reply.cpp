#include "protocol/reply.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "text/utf8.h"

namespace protocol {

using json = nlohmann::json;

namespace {

// Texts in a reply come from the request, which was valid UTF-8, or from the platform, which may
// hand over anything: every text is checked as it is written.
bool writeText(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    bool ascii = true;
    out += '"';
    std::size_t plain = 0;  // start of the bytes not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) ascii = false;
        if (byte >= 0x20 && byte != '"' && byte != '\\' && byte != '/') continue;
        out.append(text, plain, i - plain);
        plain = i + 1;
        switch (byte) {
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
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xf];
        }
    }
    out.append(text, plain);
    out += '"';
    return ascii || text::isValidUtf8(text);
}

template <typename Int>
void writeInteger(std::string& out, Int value) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

bool writeReal(std::string& out, double value) {
    // JSON has no spelling for infinity or NaN.
    if (!std::isfinite(value)) return false;
    // The JSON library's shortest form that reads back as the same double ("2.5", "1.0",
    // "1e+21"), whatever the locale, through its public writer. Real numbers come only in echoed
    // ids, so the writer it sets up for the one value costs little.
    out += json(value).dump();
    return true;
}

bool writeScalar(std::string& out, const json& value) {
    switch (value.type()) {
        case json::value_t::string:
            return writeText(out, value.get_ref<const std::string&>());
        case json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            return true;
        case json::value_t::null:
            out += "null";
            return true;
        case json::value_t::number_integer:
            writeInteger(out, value.get<std::int64_t>());
            return true;
        case json::value_t::number_unsigned:
            writeInteger(out, value.get<std::uint64_t>());
            return true;
        case json::value_t::number_float:
            return writeReal(out, value.get<double>());
        default:
            return false;  // binary values never come from the reader
    }
}

// An open array or object and how many of its values are written. Objects keep their place in
// a stack of their own: deep nesting of arrays then costs two words a level.
struct Frame {
    const json* container;
    std::size_t written;
};

bool writeTree(std::string& out, const json& value) {
    std::vector<Frame> open;
    std::vector<json::object_t::const_iterator> members;  // the next of each open object
    // Writes a scalar, or the opening of a container that the loop below then walks.
    auto begin = [&](const json& v) {
        if (v.is_object()) {
            out += '{';
            open.push_back({&v, 0});
            members.push_back(v.get_ref<const json::object_t&>().begin());
            return true;
        }
        if (v.is_array()) {
            out += '[';
            open.push_back({&v, 0});
            return true;
        }
        return writeScalar(out, v);
    };
    if (!begin(value)) return false;
    while (!open.empty()) {
        Frame& top = open.back();
        const json* child = nullptr;
        if (top.container->is_object()) {
            auto& member = members.back();
            if (member == top.container->get_ref<const json::object_t&>().end()) {
                out += '}';
                open.pop_back();
                members.pop_back();
                continue;
            }
            if (top.written++ != 0) out += ',';
            if (!writeText(out, member->first)) return false;
            out += ':';
            child = &member->second;
            ++member;
        } else {
            const auto& elements = top.container->get_ref<const json::array_t&>();
            if (top.written == elements.size()) {
                out += ']';
                open.pop_back();
                continue;
            }
            if (top.written != 0) out += ',';
            child = &elements[top.written++];
        }
        if (!begin(*child)) return false;  // may grow the stacks and move `top` and `member`
    }
    return true;
}

bool writeAnyValue(std::string& out, const Value& value) {
    switch (value.kind) {
        case Value::Kind::absent:
            out += '0';  // a request without "id" is answered with 0
            return true;
        case Value::Kind::text:
            return writeText(out, value.text);
        case Value::Kind::integer:
            writeInteger(out, value.integer);
            return true;
        case Value::Kind::real:
            return writeReal(out, value.real);
        case Value::Kind::boolean:
            out += value.boolean ? "true" : "false";
            return true;
        case Value::Kind::null:
            out += "null";
            return true;
        case Value::Kind::tree:
            return writeTree(out, *value.tree);
    }
    return false;
}

// The reply of most requests: an "id" that is an integer, true, false, null or absent, results
// that are booleans or integers, and maybe an error text with nothing to escape. Written with
// plain stores into room made for it at once; false, with nothing written, for any other reply.
bool writeSmallReply(const Value& id, const Reply& reply, std::string& out) {
    using Kind = Value::Kind;
    if (id.kind != Kind::integer && id.kind != Kind::absent && id.kind != Kind::boolean &&
        id.kind != Kind::null)
        return false;
    std::size_t room = 64;  // braces, "id", "ok" and their values
    for (std::size_t i = 0; i < reply.resultCount; ++i) {
        const ResultValue& value = reply.results[i].value;
        if (!std::holds_alternative<bool>(value) && !std::holds_alternative<int>(value)) {
            return false;
        }
        room += reply.results[i].key.size() + 16;
    }
    const std::string_view error = reply.error ? reply.error : "";
    for (const char c : error) {
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\' || c == '/') return false;
    }
    room += error.size() + 16;

    const std::size_t start = out.size();
    out.resize(start + room);
    char* at = out.data() + start;
    char separator = '{';
    auto name = [&](std::string_view key) {
        *at++ = separator;
        *at++ = '"';
        std::memcpy(at, key.data(), key.size());
        at += key.size();
        *at++ = '"';
        *at++ = ':';
        separator = ',';
    };
    auto put = [&](std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    };
    auto boolean = [&](bool value) { value ? put("true") : put("false"); };
    auto integer = [&](auto value) { at = std::to_chars(at, at + 24, value).ptr; };
    std::size_t next = 0;
    auto resultsBefore = [&](std::string_view key) {
        for (; next < reply.resultCount && (key.empty() || reply.results[next].key < key); ++next) {
            name(reply.results[next].key);
            if (const bool* b = std::get_if<bool>(&reply.results[next].value)) {
                boolean(*b);
            } else {
                integer(std::get<int>(reply.results[next].value));
            }
        }
    };
    if (reply.error) {
        resultsBefore("error");
        name("error");
        *at++ = '"';
        put(error);
        *at++ = '"';
    }
    resultsBefore("id");
    name("id");
    switch (id.kind) {
        case Kind::integer:
            integer(id.integer);
            break;
        case Kind::boolean:
            boolean(id.boolean);
            break;
        case Kind::null:
            put("null");
            break;
        default:
            *at++ = '0';  // a request without "id" is answered with 0
    }
    resultsBefore("ok");
    name("ok");
    boolean(reply.ok);
    resultsBefore({});
    *at++ = '}';
    out.resize(static_cast<std::size_t>(at - out.data()));
    return true;
}

// An application record as an object, its keys in the order of their names.
bool writeRecord(std::string& out, const apps::AppRecord& record) {
    using Form = apps::AppRecord::Form;
    if (record.form == Form::none) {
        out += "{}";
        return true;
    }
    const bool running = record.form == Form::running;
    if (running) {
        out += record.active ? "{\"active\":true," : "{\"active\":false,";
    } else {
        out += '{';
    }
    out += "\"bundleId\":";
    if (!writeText(out, record.bundleId)) return false;
    out += ",\"name\":";
    if (!writeText(out, record.name)) return false;
    if (running) {
        out += ",\"pid\":";
        writeInteger(out, record.pid);
    }
    out += '}';
    return true;
}

// A screen as an object, its keys in the order of their names.
bool writeScreen(std::string& out, const platform::Screen& screen) {
    out += "{\"height\":";
    if (!writeReal(out, screen.height)) return false;
    out += screen.primary ? ",\"primary\":true,\"scale\":" : ",\"primary\":false,\"scale\":";
    if (!writeReal(out, screen.scale)) return false;
    out += ",\"width\":";
    if (!writeReal(out, screen.width)) return false;
    out += ",\"x\":";
    if (!writeReal(out, screen.x)) return false;
    out += ",\"y\":";
    if (!writeReal(out, screen.y)) return false;
    out += '}';
    return true;
}

bool writeResult(std::string& out, const ResultValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) {
        out += *b ? "true" : "false";
    } else if (const int* i = std::get_if<int>(&value)) {
        writeInteger(out, *i);
    } else if (const double* real = std::get_if<double>(&value)) {
        return writeReal(out, *real);
    } else if (const auto* record = std::get_if<apps::AppRecord>(&value)) {
        return writeRecord(out, *record);
    } else if (const auto* screens = std::get_if<std::vector<platform::Screen>>(&value)) {
        out += '[';
        for (std::size_t i = 0; i < screens->size(); ++i) {
            if (i) out += ',';
            if (!writeScreen(out, (*screens)[i])) return false;
        }
        out += ']';
    } else {
        out += '[';
        bool first = true;
        for (const apps::AppRecord& each : std::get<std::vector<apps::AppRecord>>(value)) {
            if (!first) out += ',';
            first = false;
            if (!writeRecord(out, each)) return false;
        }
        out += ']';
    }
    return true;
}

}  // namespace

void addResult(Reply& reply, std::string_view key, ResultValue value) {
    Reply::Result* at = &reply.results[reply.resultCount++];
    for (; at != reply.results.data() && key < (at - 1)->key; --at) *at = std::move(*(at - 1));
    *at = {key, std::move(value)};
}

void fail(Reply& reply, const char* error) {
    reply.ok = false;
    reply.error = error;
}

bool writeReply(const Value& id, const Reply& reply, std::string& out) {
    if (writeSmallReply(id, reply, out)) return true;
    const std::size_t start = out.size();
    bool first = true;
    // `{"key":` or `,"key":` in one append; the keys are the protocol's own short names, which
    // need no escape.
    auto name = [&](std::string_view key) {
        char text[32];
        text[0] = first ? '{' : ',';
        text[1] = '"';
        const std::size_t length = std::min(key.size(), sizeof text - 4);
        std::memcpy(text + 2, key.data(), length);
        std::memcpy(text + 2 + length, "\":", 2);
        out.append(text, length + 4);
        first = false;
    };
    auto boolean = [&](bool value) { value ? out.append("true", 4) : out.append("false", 5); };
    // The result keys that sort before `key` (all of them for the empty view at the end).
    std::size_t next = 0;
    auto resultsBefore = [&](std::string_view key) {
        for (; next < reply.resultCount && (key.empty() || reply.results[next].key < key); ++next) {
            const Reply::Result& result = reply.results[next];
            name(result.key);
            if (!writeResult(out, result.value)) return false;
        }
        return true;
    };
    const bool written = [&] {
        if (reply.error) {
            if (!resultsBefore("error")) return false;
            name("error");
            if (!writeText(out, reply.error)) return false;
        }
        if (!resultsBefore("id")) return false;
        name("id");
        if (!writeAnyValue(out, id)) return false;
        if (!resultsBefore("ok")) return false;
        name("ok");
        boolean(reply.ok);
        return resultsBefore({});
    }();
    if (!written) {
        out.resize(start);
        return false;
    }
    out.push_back('}');
    return true;
}

bool writeValue(std::string& out, const Value& value) {
    const std::size_t start = out.size();
    if (writeAnyValue(out, value)) return true;
    out.resize(start);
    return false;
}

}  // namespace protocol
