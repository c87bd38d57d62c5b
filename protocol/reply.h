// Writing replies: one compact JSON line each.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace protocol {

// Compact JSON with the solidus escaped and non-ASCII text as raw UTF-8. Nothing when the value
// cannot be written: a non-finite number, or text that is not valid UTF-8. Works without
// recursion, so an echoed "id" of any depth is safe.
std::optional<std::string> serializeReply(const nlohmann::json& value);

}  // namespace protocol
