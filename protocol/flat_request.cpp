#include "protocol/flat_request.h"

#include <cmath>
#include <cstring>

#include "text/decimal.h"
#include "text/utf8.h"

namespace protocol {

namespace {

// Most bytes are above the space, which settles them at one comparison.
bool isSpace(char c) {
    return static_cast<unsigned char>(c) <= ' ' &&
           (c == ' ' || c == '\t' || c == '\n' || c == '\r');
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Scanner {
    const char* at;
    const char* end;

    void skipSpace() {
        while (at != end && isSpace(*at)) ++at;
    }
    bool take(char c) {
        if (at == end || *at != c) return false;
        ++at;
        return true;
    }
    // A text after its opening quotation mark, up to the closing one.
    bool text(std::string_view& out) {
        const char* start = at;
        bool ascii = true;
        for (;; ++at) {
            if (at == end) return false;
            const auto byte = static_cast<unsigned char>(*at);
            // Plain ASCII, the common case, at one comparison.
            if (byte > '"' && byte != '\\' && byte < 0x80) continue;
            if (byte == '"') break;
            // An escape is the full decoder's to read; a control byte, NUL included, is no JSON.
            if (byte == '\\' || byte < 0x20) return false;
            if (byte >= 0x80) ascii = false;
        }
        out = {start, static_cast<std::size_t>(at - start)};
        ++at;
        return ascii || text::isValidUtf8(out);
    }
    bool word(std::string_view w) {
        if (static_cast<std::size_t>(end - at) < w.size() ||
            std::memcmp(at, w.data(), w.size()) != 0)
            return false;
        at += w.size();
        return true;
    }
    bool digits() {
        if (at == end || !isDigit(*at)) return false;
        while (at != end && isDigit(*at)) ++at;
        return true;
    }
    bool number(Value& v) {
        const char* start = at;
        take('-');
        if (take('0')) {
            // JSON has no leading zeros; what follows is checked by the caller.
        } else if (!digits()) {
            return false;
        }
        const char* integerEnd = at;
        if (take('.') && !digits()) return false;
        if (at != end && (*at == 'e' || *at == 'E')) {
            ++at;
            if (!take('+')) take('-');
            if (!digits()) return false;
        }
        if (at == integerEnd) {
            // Up to 18 digits always fit; longer integers may need the unsigned or real form.
            const char* first = *start == '-' ? start + 1 : start;
            if (at - first > 18) return false;
            std::int64_t magnitude = 0;
            for (const char* p = first; p != at; ++p) magnitude = magnitude * 10 + (*p - '0');
            v.kind = Value::Kind::integer;
            v.integer = first == start ? magnitude : -magnitude;
            return true;
        }
        // Correctly rounded, as the full decoder's strtod; out of range is its to reject.
        const std::optional<double> real =
            text::decimalValue({start, static_cast<std::size_t>(at - start)});
        if (!real || !std::isfinite(*real)) return false;
        v.real = *real;
        v.kind = Value::Kind::real;
        return true;
    }
    bool value(Value& v) {
        if (at == end) return false;
        switch (*at) {
            case '"':
                ++at;
                v.kind = Value::Kind::text;
                return text(v.text);
            case 't':
                v.kind = Value::Kind::boolean;
                v.boolean = true;
                return word("true");
            case 'f':
                v.kind = Value::Kind::boolean;
                v.boolean = false;
                return word("false");
            case 'n':
                v.kind = Value::Kind::null;
                return word("null");
            default:
                return number(v);
        }
    }
};

}  // namespace

bool readFlatRequest(std::string_view line, RequestView& view) {
    for (Value& value : view.values) value.kind = Value::Kind::absent;
    Scanner s{line.data(), line.data() + line.size()};
    s.skipSpace();
    if (!s.take('{')) return false;
    s.skipSpace();
    if (!s.take('}')) {
        for (;;) {
            std::string_view name;
            if (!s.take('"') || !s.text(name)) return false;
            s.skipSpace();
            if (!s.take(':')) return false;
            s.skipSpace();
            // A repeated key: the last value counts. Values under other keys are read and left.
            Value ignored;
            const std::optional<Key> key = keyNamed(name);
            if (!s.value(key ? view[*key] : ignored)) return false;
            s.skipSpace();
            if (s.take('}')) break;
            if (!s.take(',')) return false;
            s.skipSpace();
        }
    }
    s.skipSpace();
    return s.at == s.end;
}

}  // namespace protocol
