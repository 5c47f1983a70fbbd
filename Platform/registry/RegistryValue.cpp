/*
 * Builds the data bytes of each value type and reads them back, with readers that tolerate missing
 * terminators and wrong sizes because the data may not come from these builders.
 */
#include "Platform/registry/RegistryValue.h"

#include <algorithm>

namespace tolk {

RegistryValue RegistryValue::FromString(const std::string& text, RegistryType type) {
    RegistryValue value{type, {text.begin(), text.end()}};
    value.data.push_back(0);
    return value;
}

RegistryValue RegistryValue::FromMultiString(const std::vector<std::string>& strings) {
    RegistryValue value{RegistryType::MultiString, {}};
    for (const auto& s : strings) {
        value.data.insert(value.data.end(), s.begin(), s.end());
        value.data.push_back(0);
    }
    // {"A", "B"} becomes 41 00 42 00 00, and an empty list a single 00.
    value.data.push_back(0);
    return value;
}

RegistryValue RegistryValue::FromDword(uint32_t number) {
    RegistryValue value{RegistryType::Dword, {}};
    // Lowest byte first, whatever the machine's own order: 0x12345678 is stored as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8) value.data.push_back((number >> shift) & 0xFF);
    return value;
}

RegistryValue RegistryValue::FromBinary(std::vector<uint8_t> bytes) {
    return RegistryValue{RegistryType::Binary, std::move(bytes)};
}

std::optional<uint32_t> RegistryValue::Dword() const {
    if (type != RegistryType::Dword || data.size() != 4) return std::nullopt;
    // Each byte is widened before shifting; as a plain int, a high byte of 80 or more would reach
    // the sign bit.
    return uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
           uint32_t{data[3]} << 24;
}

std::string RegistryValue::Text() const {
    auto end = std::find(data.begin(), data.end(), uint8_t{0});
    return std::string(data.begin(), end);
}

std::vector<std::string> RegistryValue::Strings() const {
    std::vector<std::string> strings;
    auto pos = data.begin();
    while (pos != data.end()) {
        auto end = std::find(pos, data.end(), uint8_t{0});
        if (end == pos) break;
        strings.emplace_back(pos, end);
        // A last string without its zero is still taken, and the position must then not step past
        // the end.
        pos = end == data.end() ? end : end + 1;
    }
    return strings;
}

}  // namespace tolk
