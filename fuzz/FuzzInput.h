// The bytes of one fuzz input, taken from the front: choices and sizes for
// the target first, the rest as the bytes under test. Running out gives
// zeros and an empty rest, never a read past the input.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolk::fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_bytes(data, size) {}

    uint8_t Byte() {
        if (m_bytes.empty()) return 0;
        const uint8_t byte = m_bytes.front();
        m_bytes = m_bytes.subspan(1);
        return byte;
    }
    uint16_t Word() {
        const uint8_t low = Byte();
        return static_cast<uint16_t>(low | Byte() << 8);
    }
    // One of `count` choices.
    size_t Choice(size_t count) { return Byte() % count; }

    // At most `n` bytes, taken.
    std::span<const uint8_t> Take(size_t n) {
        const std::span<const uint8_t> taken = m_bytes.first(std::min(n, m_bytes.size()));
        m_bytes = m_bytes.subspan(taken.size());
        return taken;
    }
    std::span<const uint8_t> Rest() { return Take(m_bytes.size()); }
    std::vector<uint8_t> RestAsBytes() {
        const std::span<const uint8_t> rest = Rest();
        return {rest.begin(), rest.end()};
    }
    std::string RestAsText() {
        const std::span<const uint8_t> rest = Rest();
        return {rest.begin(), rest.end()};
    }

private:
    std::span<const uint8_t> m_bytes;
};

// Bytes as little-endian UTF-16 code units; an odd last byte is dropped.
inline std::u16string LittleEndianUnits(std::string_view bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                         static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    }
    return units;
}

// A fuzz target's own checks: a property of the decoder that must hold for
// every input. A failure aborts, which libFuzzer and the replay both report.
inline void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace tolk::fuzz
