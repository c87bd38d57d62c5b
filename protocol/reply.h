// Writing replies: one compact JSON line each.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "apps/records.h"
#include "platform/screens.h"
#include "protocol/request_view.h"

namespace protocol {

// A command's result: a flag, a whole or real number, one application's record or a list of
// them, or the list of screens.
using ResultValue = std::variant<bool, int, double, apps::AppRecord, std::vector<apps::AppRecord>,
                                 std::vector<platform::Screen>>;

// What a command answers besides the request's "id": "ok" true, or false with an error text;
// and the command's result keys, at most two, kept in the order of their names.
struct Reply {
    struct Result {
        std::string_view key;
        ResultValue value;
    };
    bool ok = true;
    const char* error = nullptr;
    std::array<Result, 2> results;
    std::size_t resultCount = 0;
};

void addResult(Reply& reply, std::string_view key, ResultValue value);
void fail(Reply& reply, const char* error);

// Appends the reply object to `out`, its keys in the order of their names (the order the tree
// form keeps them in): compact JSON with the solidus escaped and non-ASCII text as raw UTF-8.
// Answers false and appends nothing when the reply cannot be written: a non-finite number, or
// text that is not valid UTF-8. Without recursion, so an echoed "id" of any depth is safe.
bool writeReply(const Value& id, const Reply& reply, std::string& out);

// One value as the reply writes it; false (with `out` as it was) when it cannot be written.
bool writeValue(std::string& out, const Value& value);

}  // namespace protocol
