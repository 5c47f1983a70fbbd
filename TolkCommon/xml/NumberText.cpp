/*
 * Formats and checks numbers with the user's decimal separator without touching the C locale.
 * FormatForUserV splits a printf format into literal text and single conversions: ReadConversion
 * rebuilds each specification, FormatConversion fetches the matching argument and formats it
 * alone. That way just floating-point results have their point replaced, while a '.' in a literal
 * or a string argument stays. With "," as separator, "%s: %.1f" for "a.b" and 2.5 gives "a.b:
 * 2,5".
 */
#include "TolkCommon/xml/NumberText.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include "Platform/locale/LocaleProvider.h"
#include "Platform/process/ProcessState.h"
#include "Platform/text/Format.h"

namespace tolk {

namespace {

// Set once the number format was first asked for; until then DecimalChar
// answers '.'.
std::atomic<bool> g_setUp{false};
const ProcessStateReset g_forgetSetUp([] { g_setUp = false; });

// Replaces the '.' of a formatted floating-point number by the separator.
std::string WithUserSeparator(std::string number, const std::string& separator) {
    // Texts without a point, such as "inf" or "5", pass unchanged. Padding was applied before this
    // step, so a separator longer than one character widens the field.
    size_t point = number.find('.');
    if (point != std::string::npos) number.replace(point, 1, separator);
    return number;
}

// One conversion of a printf format, from '%' up to and including its
// conversion character, with '*' width and precision replaced by the
// numbers taken from the arguments.
struct Conversion {
    std::string spec = "%";
    std::string length;
    char type = 0;
};

// Reads the conversion that starts after the '%' at `p`; `p` moves past it.
Conversion ReadConversion(const char*& p, va_list& args) {
    // The argument list comes by reference because '*' consumes arguments that precede the value;
    // the caller must go on from there. For example "%*.*f" with 8 and 2 becomes "%8.2f".
    Conversion c;
    while (*p && std::strchr("-+ #0", *p)) c.spec += *p++;
    if (*p == '*') {
        // A negative width needs no special case: -5 is written as "-5", which printf reads as the
        // '-' flag with width 5.
        c.spec += std::to_string(va_arg(args, int));
        ++p;
    } else {
        while (*p >= '0' && *p <= '9') c.spec += *p++;
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            int precision = va_arg(args, int);
            // In printf a negative precision taken from '*' counts as none, so the '.' is left out
            // as well.
            if (precision >= 0) c.spec += "." + std::to_string(precision);
            ++p;
        } else {
            c.spec += '.';
            while (*p >= '0' && *p <= '9') c.spec += *p++;
        }
    }
    while (*p && std::strchr("hljztL", *p)) c.length += *p++;
    // At the end of the format `p` stays on the terminating zero, so the caller's loop stops
    // there.
    c.type = *p ? *p++ : 0;
    c.spec += c.length;
    c.spec += c.type;
    return c;
}

// Formats one integer conversion with the argument of its length.
std::string FormatInteger(const Conversion& c, va_list& args) {
    const char* spec = c.spec.c_str();
    bool isSigned = c.type == 'd' || c.type == 'i';
    if (c.length == "l") {
        return isSigned ? Format(spec, va_arg(args, long))
                        : Format(spec, va_arg(args, unsigned long));
    }
    if (c.length == "ll" || c.length == "j") {
        return isSigned ? Format(spec, va_arg(args, long long))
                        : Format(spec, va_arg(args, unsigned long long));
    }
    if (c.length == "z" || c.length == "t") {
        return isSigned ? Format(spec, va_arg(args, ptrdiff_t))
                        : Format(spec, va_arg(args, size_t));
    }
    // Lengths "h" and "hh" also end here: such arguments are promoted to int when passed, and the
    // length kept in the specification makes printf narrow them again.
    return isSigned ? Format(spec, va_arg(args, int)) : Format(spec, va_arg(args, unsigned int));
}

std::string FormatConversion(const Conversion& c, va_list& args, const std::string& separator) {
    switch (c.type) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            return FormatInteger(c, args);
        case 'c':
            return Format(c.spec.c_str(), va_arg(args, int));
        case 's': {
            const char* text = va_arg(args, const char*);
            return Format(c.spec.c_str(), text ? text : "(null)");
        }
        case 'p':
            return Format(c.spec.c_str(), va_arg(args, void*));
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            // Only "L" changes the argument type; a float is promoted to double, and "l" has no
            // effect on these conversions.
            if (c.length == "L") {
                return WithUserSeparator(Format(c.spec.c_str(), va_arg(args, long double)),
                                         separator);
            }
            return WithUserSeparator(Format(c.spec.c_str(), va_arg(args, double)), separator);
        default:
            // An unknown conversion is copied as it stands; it takes no argument.
            return c.spec;
    }
}

}  // namespace

void SetUpUserNumberFormat() {
    g_setUp = true;
}

std::string UserDecimalSeparator() {
    g_setUp = true;
    std::string separator = GetLocaleProvider().UserNumberFormat().decimalSeparator;
    // Never returning an empty text matters to the callers: UserDecimalChar takes the first
    // character, and IsDecimalNumber moves forward by the separator's length and would loop
    // forever on an empty one.
    return separator.empty() ? "." : separator;
}

char UserDecimalChar() {
    return g_setUp ? UserDecimalSeparator()[0] : '.';
}

bool IsDecimalNumber(const char* text, bool* hasSeparator) {
    if (hasSeparator) *hasSeparator = false;
    std::string separator = UserDecimalSeparator();
    std::string_view rest(text ? text : "");
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) rest.remove_prefix(1);
    while (!rest.empty()) {
        // The separator is compared as a whole text because it may be longer than one character.
        // With ",", "-1,5" passes and "1.5" fails at the '.'; "1,2,3" fails only when
        // `hasSeparator` is given.
        if (rest.starts_with(separator)) {
            if (hasSeparator && *hasSeparator) return false;
            if (hasSeparator) *hasSeparator = true;
            rest.remove_prefix(separator.size());
            continue;
        }
        if (rest.front() < '0' || rest.front() > '9') return false;
        rest.remove_prefix(1);
    }
    return true;
}

int TruncateToInt(double value) {
    // NaN must be caught first, since clamp would pass it on and converting it to int is
    // undefined.
    if (std::isnan(value)) return 0;
    // Clamping comes before the cast because a double outside the range of int has no defined
    // conversion: 3e9 gives INT_MAX, -2.7 gives -2.
    return static_cast<int>(std::clamp(std::trunc(value), double{INT_MIN}, double{INT_MAX}));
}

std::string FormatForUserV(const char* format, va_list args) {
    std::string separator = UserDecimalSeparator();
    va_list walk;
    // The helpers take va_list by reference. Where va_list is an array type, the parameter `args`
    // is really a pointer and could not bind to it; the local copy can, and it needs its own
    // va_end.
    va_copy(walk, args);
    std::string out;
    for (const char* p = format; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        Conversion conversion = ReadConversion(p, walk);
        out += FormatConversion(conversion, walk, separator);
    }
    va_end(walk);
    return out;
}

std::string FormatForUser(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = FormatForUserV(format, args);
    va_end(args);
    return result;
}

}  // namespace tolk
