/*
 * Decodes fields at fixed positions in the module's replies. Hexadecimal fields go through Hex and
 * single characters through At, both of which check the received length, so a cut-off reply yields
 * zeros. Two further rules judge an identification reply, and ErrorCounts sorts the decoded error
 * codes.
 */
#include "PexinProtocol/PexinReplies.h"

#include <algorithm>
#include <cctype>

namespace pexin {

namespace {

constexpr double kPsiPerUnit = 23.5294;

// Up to `digits` hexadecimal digits at `position` after any blanks, as "%4x"
// reads them; 0 without any.
unsigned Hex(std::string_view reply, size_t position, size_t digits) {
    unsigned value = 0;
    size_t at = position;
    while (at < reply.size() && reply[at] == ' ') ++at;
    // The limit is set after the blanks, so they do not use up digits: " 1A" read with two digits
    // gives 26.
    for (size_t end = at + digits; at < end && at < reply.size(); ++at) {
        const auto c = static_cast<unsigned char>(reply[at]);
        if (!std::isxdigit(c)) break;
        value = value * 16 +
                static_cast<unsigned>(std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10);
    }
    return value;
}

char At(std::string_view reply, size_t position) {
    return position < reply.size() ? reply[position] : '\0';
}

}  // namespace

uint16_t StatusWord(std::string_view reply) {
    return static_cast<uint16_t>(Hex(reply, 9, 4));
}

char RunState(std::string_view reply) {
    return At(reply, 10);
}

int ErrorCode(std::string_view reply) {
    return static_cast<int>(Hex(reply, 9, 4));
}

bool PumpPresent(std::string_view reply) {
    return At(reply, 10) == '1';
}

double PressurePsi(std::string_view reply) {
    // "FF" is 255 units, about 6000 psi, the most two digits can report.
    return Hex(reply, 10, 2) * kPsiPerUnit;
}

std::array<uint16_t, 3> ReadFlowCounts(std::string_view reply) {
    std::array<uint16_t, 3> counts{};
    for (size_t pump = 0; pump < counts.size(); ++pump) {
        const size_t at = 15 + 2 * pump;
        // Both bytes of a pump must have arrived: with 18 bytes A is read from 15 and 16, while B
        // lacks its second byte and stays 0, as does C.
        if (at + 1 >= reply.size()) break;
        // The unsigned casts keep a low byte of 0x80 or more from sign-extending over the high
        // byte; 0x0F, 0xA0 gives 4000 counts.
        counts[pump] = static_cast<uint16_t>((static_cast<unsigned char>(reply[at]) << 8) |
                                             static_cast<unsigned char>(reply[at + 1]));
    }
    return counts;
}

uint8_t OutputBits(std::string_view reply) {
    return static_cast<uint8_t>(Hex(reply, 10, 2));
}

std::string_view AutosamplerMessage(std::string_view reply) {
    // Limiting the offset keeps substr from throwing on a reply under two bytes. The result is a
    // view into the caller's reply, whose bytes must outlive it.
    std::string_view message = reply.substr(std::min<size_t>(reply.size(), 2));
    if (!message.empty() && message.front() == ',') message.remove_prefix(1);
    return message;
}

std::string VersionText(std::string_view reply) {
    const std::string text{At(reply, 35), At(reply, 36), '.', At(reply, 38), At(reply, 39)};
    return text.substr(0, text.find('\0'));
}

bool IdentifiesAsPexin(std::string_view reply) {
    reply = reply.substr(0, reply.find('\0'));
    const size_t p = reply.find('P');
    if (p == std::string_view::npos) return false;
    // Bytes from 0x80 up turn negative and fail, and a missing character gives -48 and fails too;
    // letters pass just as '1' does.
    return static_cast<signed char>(At(reply, p + 1)) - '0' >= 1;
}

bool AnswersIdentification(std::string_view reply) {
    return At(reply, 0) == 'I' && At(reply, 3) == ',' && At(reply, 6) == ',';
}

bool ErrorCounts(int code, bool segmentsLoaded) {
    switch (code) {
        case 1:   // OSI error
        case 2:   // secondary address error
        case 3:   // checksum error
        case 5:   // illegal interrupt
        case 6:   // A/D conversion not complete
        case 15:  // CPU lock-up error
            return true;
        case 4:  // pump segment error
            return segmentsLoaded;
        default:
            return false;
    }
}

}  // namespace pexin
