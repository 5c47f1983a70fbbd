// Reading the ASCII commands of the instrument models: comma-separated
// fields and the numbers in them, always with '.' as the decimal point.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tolk::sim {

// "PU,S,7,6000.0" -> "PU", "S", "7", "6000.0"; an empty field stays.
inline std::vector<std::string> SplitFields(const std::string& message) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t comma = message.find(','); comma != std::string::npos;
         comma = message.find(',', start)) {
        fields.push_back(message.substr(start, comma - start));
        start = comma + 1;
    }
    fields.push_back(message.substr(start));
    return fields;
}

// The whole text as a number; none when anything else is in it.
inline std::optional<double> NumberField(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

inline std::optional<int> IntegerField(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || value < -1000000000L || value > 1000000000L) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace tolk::sim
