// The DHCP options the responder reads from a request (the instrument's
// identity) and writes into its acknowledgement.
#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>

#include "TolkRemote/Remote.h"

namespace {

enum : uint8_t {
    kOptionPad = 0,
    kOptionSubnetMask = 1,
    kOptionRouter = 3,
    kOptionVendorSpecific = 43,
    kOptionMessageType = 53,
    kOptionServerIdentifier = 54,
    kOptionVendorClass = 60,
    kOptionEnd = 255,
};

// Vendor sub-options of option 43.
enum : uint8_t {
    kSubName = 1,
    kSubFlag = 2,
    kSubWord1 = 3,
    kSubWord2 = 4,
    kSubAlternateName = 5,
    kSubVersion = 6,
    kSubWord7 = 8,
    kSubModelId = 9,
    kSubWord8 = 10,
    kSubWord9 = 11,
    kSubWord10 = 12,
};

// Below this many free bytes an acknowledgement carries no message type and
// no server identifier.
constexpr size_t kRoomForServerOptions = 60;

using OptionVisitor = std::function<void(uint8_t code, std::span<const uint8_t> value)>;

// Walks (code, length, value) entries up to the end entry or the area's end;
// an entry whose value would pass the end stops the walk. With `zeroIsPad`
// a 0 is a single pad byte.
void WalkOptions(std::span<const uint8_t> area, bool zeroIsPad, const OptionVisitor& visit) {
    size_t at = 0;
    while (at < area.size()) {
        const uint8_t code = area[at];
        if (code == kOptionEnd) return;
        if (zeroIsPad && code == kOptionPad) {
            ++at;
            continue;
        }
        if (at + 2 > area.size()) return;
        const size_t length = area[at + 1];
        if (at + 2 + length > area.size()) return;
        visit(code, area.subspan(at + 2, length));
        at += 2 + length;
    }
}

// A text of at most 83 characters, ended by a NUL after what was copied.
void CopyOptionText(char (&field)[FlashHeader::kTextSize], std::span<const uint8_t> value) {
    const size_t length = std::min(value.size(), FlashHeader::kTextSize - 1);
    std::memcpy(field, value.data(), length);
    field[length] = '\0';
}

// The first `width` bytes in network order; false when the value is shorter.
bool ReadNumber(std::span<const uint8_t> value, size_t width, uint32_t& number) {
    if (value.size() < width) return false;
    number = 0;
    for (size_t i = 0; i < width; ++i) number = (number << 8) | value[i];
    return true;
}

void ReadVendorSubOption(uint8_t code, std::span<const uint8_t> value, FlashHeader& identity) {
    switch (code) {
        case kSubName:
        case kSubAlternateName:
            CopyOptionText(identity.name, value);
            break;
        case kSubVersion:
            CopyOptionText(identity.version, value);
            break;
        case kSubFlag:
            if (!value.empty()) identity.flag = value[0] != 0 ? 1 : 0;
            break;
        case kSubWord1:
            ReadNumber(value, 4, identity.word1);
            break;
        case kSubWord2:
            ReadNumber(value, 4, identity.word2);
            break;
        case kSubWord7:
            ReadNumber(value, 1, identity.word7);
            break;
        case kSubModelId:
            ReadNumber(value, 2, identity.modelId);
            break;
        case kSubWord8:
            ReadNumber(value, 4, identity.word8);
            break;
        case kSubWord9:
            ReadNumber(value, 4, identity.word9);
            break;
        case kSubWord10:
            ReadNumber(value, 4, identity.word10);
            break;
        default:
            break;
    }
}

// Writes whole options into an area and never past it.
class OptionWriter {
public:
    explicit OptionWriter(std::span<uint8_t> area) : m_area(area) {}

    size_t Left() const { return m_area.size() - m_written; }
    size_t Written() const { return m_written; }

    void Put(uint8_t code, std::span<const uint8_t> value) {
        if (Left() < 2 + value.size()) return;
        m_area[m_written++] = code;
        m_area[m_written++] = static_cast<uint8_t>(value.size());
        std::copy(value.begin(), value.end(), m_area.begin() + static_cast<ptrdiff_t>(m_written));
        m_written += value.size();
    }
    void PutAddress(uint8_t code, uint32_t hostOrder) {
        const uint8_t bytes[4] = {
            static_cast<uint8_t>(hostOrder >> 24), static_cast<uint8_t>(hostOrder >> 16),
            static_cast<uint8_t>(hostOrder >> 8), static_cast<uint8_t>(hostOrder)};
        Put(code, bytes);
    }
    void End() {
        if (Left() >= 1) m_area[m_written++] = kOptionEnd;
    }

private:
    std::span<uint8_t> m_area;
    size_t m_written = 0;
};

}  // namespace

void Remote::GetOptions(const uint8_t* area, int length, FlashHeader& identity) {
    if (area == nullptr || length <= 0) return;
    WalkOptions({area, static_cast<size_t>(length)}, true,
                [&identity](uint8_t code, std::span<const uint8_t> value) {
                    if (code == kOptionVendorClass) CopyOptionText(identity.serialNumber, value);
                    if (code != kOptionVendorSpecific) return;
                    WalkOptions(value, false,
                                [&identity](uint8_t sub, std::span<const uint8_t> subValue) {
                                    ReadVendorSubOption(sub, subValue, identity);
                                });
                });
}

int Remote::SetOptions(uint8_t* area, int length, uint8_t messageType) const {
    if (area == nullptr || length <= 0) return 0;
    OptionWriter options({area, static_cast<size_t>(length)});
    options.PutAddress(kOptionSubnetMask, m_subnetMask);
    if (m_routerFlag) options.PutAddress(kOptionRouter, m_routerAddress);
    if (options.Left() >= kRoomForServerOptions) {
        const uint8_t type[1] = {messageType};
        options.Put(kOptionMessageType, type);
        in_addr own{};
        inet_pton(AF_INET, m_dhcpServerAddress.c_str(), &own);
        options.PutAddress(kOptionServerIdentifier, ntohl(own.s_addr));
    }
    options.End();
    return static_cast<int>(options.Written());
}
