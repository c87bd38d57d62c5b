#include "text/decimal.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
// Apple declares the locale-taking conversions apart from the standard headers.
#if __has_include(<xlocale.h>)
#include <xlocale.h>
#endif

namespace text {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digitsFrom(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end])) ++end;
    return end - at;
}

#ifdef _WIN32
// Windows' C runtime has the same calls under names of its own.
using locale_t = _locale_t;
double strtod_l(const char* text, char** stop, locale_t locale) {
    return _strtod_l(text, stop, locale);
}
#endif

// The C locale, made once: strtod alone would read the decimal point of whatever locale is set,
// a comma in many.
locale_t cLocale() {
#ifdef _WIN32
    static const locale_t c = _create_locale(LC_ALL, "C");
#else
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
#endif
    return c;
}

}  // namespace

bool isDecimalNumber(std::string_view number) {
    std::size_t at = 0;
    if (at < number.size() && number[at] == '-') ++at;
    const std::size_t whole = digitsFrom(number, at);
    at += whole;
    std::size_t fraction = 0;
    if (at < number.size() && number[at] == '.') {
        fraction = digitsFrom(number, at + 1);
        at += 1 + fraction;
    }
    if (whole == 0 && fraction == 0) return false;
    if (at < number.size() && (number[at] == 'e' || number[at] == 'E')) {
        ++at;
        if (at < number.size() && (number[at] == '+' || number[at] == '-')) ++at;
        const std::size_t exponent = digitsFrom(number, at);
        if (exponent == 0) return false;
        at += exponent;
    }
    return at == number.size();
}

std::optional<double> decimalValue(std::string_view number) {
    if (!isDecimalNumber(number)) return std::nullopt;
    // strtod reads up to a NUL; short numbers, the usual ones, are copied without allocating.
    char shortCopy[64];
    std::string longCopy;
    const char* terminated = shortCopy;
    if (number.size() < sizeof shortCopy) {
        number.copy(shortCopy, number.size());
        shortCopy[number.size()] = '\0';
    } else {
        longCopy.assign(number);
        terminated = longCopy.c_str();
    }
    const locale_t c = cLocale();
    if (c == static_cast<locale_t>(0)) return std::nullopt;
    char* stop = nullptr;
    const int savedErrno = errno;
    errno = 0;
    const double value = strtod_l(terminated, &stop, c);
    // C libraries differ on whether a subnormal result sets ERANGE; it is refused on every one.
    const bool outOfRange = errno == ERANGE || (value != 0 && std::fabs(value) < DBL_MIN);
    errno = savedErrno;
    if (outOfRange || stop != terminated + number.size()) return std::nullopt;
    return value;
}

}  // namespace text
