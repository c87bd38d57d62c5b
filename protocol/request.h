// Decoding a request line and reading its fields.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace protocol {

// The object a line holds, or nothing when the line is not exactly one JSON object.
std::optional<nlohmann::json> parseRequest(std::string_view line);

// A number field as a double; nothing when the value is absent or not a number.
std::optional<double> num(const nlohmann::json* value);

// Truncate toward zero, saturating at the range's ends; NaN gives 0.
int64_t toInt64(double value);
int32_t toInt32(double value);

// The value under `key`, or null when the request lacks it.
const nlohmann::json* field(const nlohmann::json& request, const char* key);
std::string textField(const nlohmann::json& request, const char* key,
                      std::string_view fallback = {});
double numberField(const nlohmann::json& request, const char* key, double fallback);

}  // namespace protocol
