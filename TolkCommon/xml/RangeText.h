// The validation messages and tool tips of the number variables that name
// their limits, taken from the common library's string table. Each kind of
// text has three strings (minimum only, maximum only, both limits); the
// string after each adds the variable's alternate text ("(or "Off")").
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "TolkCommon/services/StringTable.h"
#include "TolkCommon/xml/NumberText.h"

namespace tolk {

struct RangeTextIds {
    unsigned int minimumOnly;
    unsigned int maximumOnly;
    unsigned int both;
};

// Fills the string for the limits given. A limit is the arguments its
// string takes for it (for a float: prefix, precision and value; for an
// integer: prefix and value); at least one limit is given. `name` comes
// first, the alternate text (empty for none) last. Numbers show the user's
// decimal separator.
template <class... LimitArgs>
std::string FormatRangeText(const RangeTextIds& ids, const std::string& name,
                            const std::optional<std::tuple<LimitArgs...>>& minimum,
                            const std::optional<std::tuple<LimitArgs...>>& maximum,
                            const std::string& alternate) {
    const unsigned int withAlternate = alternate.empty() ? 0 : 1;
    auto fill = [&](unsigned int id, auto... args) {
        return FormatForUser(LoadCommonString(id + withAlternate).c_str(), name.c_str(), args...,
                             alternate.c_str());
    };
    auto fillBoth = [&](auto... low) {
        return std::apply([&](auto... high) { return fill(ids.both, low..., high...); }, *maximum);
    };
    if (minimum && maximum) return std::apply(fillBoth, *minimum);
    if (minimum) {
        return std::apply([&](auto... low) { return fill(ids.minimumOnly, low...); }, *minimum);
    }
    return std::apply([&](auto... high) { return fill(ids.maximumOnly, high...); }, *maximum);
}

// `text` followed by the variable's tool tip in parentheses on a new line
// (string 150); `text` alone when the tool tip is empty.
inline std::string WithToolTip(const std::string& text, const std::string& toolTip) {
    if (toolTip.empty()) return text;
    return FormatForUser(LoadCommonString(150).c_str(), text.c_str(), toolTip.c_str());
}

// The validation message: string 122 ("Invalid entry") without limits,
// else the range message for the limits given.
template <class... LimitArgs>
std::string RangeMessage(const RangeTextIds& ids, const std::string& label,
                         const std::optional<std::tuple<LimitArgs...>>& minimum,
                         const std::optional<std::tuple<LimitArgs...>>& maximum,
                         const std::string& alternate) {
    if (!minimum && !maximum) return LoadCommonString(122);
    return FormatRangeText(ids, label, minimum, maximum, alternate);
}

// The tool tip: string 151 ("Enter <name>") without limits, else the range
// tool tip; followed by the variable's own tool tip when it has one.
template <class... LimitArgs>
std::string RangeToolTip(const RangeTextIds& ids, const std::string& name,
                         const std::optional<std::tuple<LimitArgs...>>& minimum,
                         const std::optional<std::tuple<LimitArgs...>>& maximum,
                         const std::string& alternate, const std::string& toolTip) {
    std::string text = !minimum && !maximum
                           ? FormatForUser(LoadCommonString(151).c_str(), name.c_str())
                           : FormatRangeText(ids, name, minimum, maximum, alternate);
    return WithToolTip(text, toolTip);
}

}  // namespace tolk
