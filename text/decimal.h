// Decimal numbers as requests and the command line write them, read to the same double on every
// system and in every locale.
#pragma once

#include <optional>
#include <string_view>

namespace text {

// Whether `number` is an optional minus sign, then digits with an optional fraction (".5" and
// "5." included), then an optional exponent: the decimal forms of strtod, without its leading
// space, its "+" sign, hexadecimal numbers, infinities and NaNs.
bool isDecimalNumber(std::string_view number);

// The double nearest a decimal number as above (ties to even); nullopt for any other text and
// for a value beyond the double range or too small for a normal double. The decimal point is
// "." whatever locale the process or the thread has chosen.
std::optional<double> decimalValue(std::string_view number);

}  // namespace text
