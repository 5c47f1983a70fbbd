// Hostile replies to the generic exchanges: random bytes, and well-formed
// replies with bytes changed, cut short or given huge counts. The decoders
// must stay inside the bytes received (the sanitizer build checks every
// access) and the operations must either decode a consistent reply or fail
// without touching the caller's outputs.
#include <random>

#include "TolkCommon/packets/GenericItems.h"
#include "TolkCommon/tests/PumpFixture.h"

namespace tolk::testing {
namespace {

constexpr uint32_t kSeed = 20261214;
// Each exchange goes through the connection table's machine-wide lock, so
// the operations see fewer replies than the decoders alone.
constexpr int kOperations = 1200;
// The stream does not trust a reply's length word, so the checksum's two
// bytes, which arrive with the payload, may be decoded as values.
constexpr size_t kChecksumBytes = 2;

class HostileReplies {
public:
    explicit HostileReplies(uint32_t seed) : m_random(seed) {}

    // A payload of one of the generic layouts, usually damaged.
    Bytes Next() {
        Bytes payload;
        switch (Below(4)) {
            case 0:
                for (size_t n = Below(48); n > 0; --n) payload.push_back(Byte());
                return payload;
            case 1:
                payload = WellFormed(false);
                break;
            case 2:
                payload = WellFormed(true);
                break;
            default:
                payload = Parameter();
                break;
        }
        Damage(payload);
        return payload;
    }

private:
    size_t Below(size_t bound) {
        return std::uniform_int_distribution<size_t>(0, bound - 1)(m_random);
    }
    uint8_t Byte() { return static_cast<uint8_t>(Below(256)); }
    // Mostly small counts, sometimes the largest a field can say.
    uint32_t Count(uint32_t largest) {
        return Below(8) == 0 ? largest : static_cast<uint32_t>(Below(4));
    }

    void Values(Bytes& to, uint32_t floats, uint32_t pairs) {
        for (uint32_t i = 0; i < floats && i < 8; ++i) AppendFloat(to, static_cast<float>(i));
        for (uint32_t k = 0; k < pairs && k < 8; ++k) {
            AppendU16(to, static_cast<uint16_t>(k));
            AppendText(to, std::string(Below(6), 't'));
        }
    }
    void Item(Bytes& to, bool version2) {
        Append(to, {version2 ? uint8_t{2} : uint8_t{0}, 0, 0, Byte(), 0});
        if (version2) {
            const uint32_t floats = Count(0xFFFFFFFF), pairs = Count(0xFFFFFFFF);
            Append(to, {0, 0});
            AppendU32(to, floats);
            AppendU32(to, pairs);
            Values(to, floats, pairs);
        } else {
            const auto floats = static_cast<uint8_t>(Count(255)),
                       pairs = static_cast<uint8_t>(Count(255));
            Append(to, {floats, pairs});
            Values(to, floats, pairs);
        }
    }
    // A test-results reply in the version-0 or the version-1 layout.
    Bytes WellFormed(bool version1) {
        const auto items = static_cast<uint8_t>(Count(255));
        Bytes payload{version1 ? uint8_t{1} : uint8_t{0}, 0, 0, items};
        for (uint8_t i = 0; i < items && i < 4; ++i) Item(payload, version1);
        return payload;
    }
    // A parameter reply for the identifier the operations ask for.
    Bytes Parameter() {
        Bytes payload;
        Item(payload, Below(2) == 0);
        payload[3] = 5;  // the identifier the operations ask for
        payload[4] = 0;
        return payload;
    }
    void Damage(Bytes& payload) {
        switch (Below(4)) {
            case 0:
                return;
            case 1:
                if (!payload.empty()) payload.resize(Below(payload.size()));
                return;
            case 2:
                for (size_t n = 1 + Below(3); n > 0 && !payload.empty(); --n)
                    payload[Below(payload.size())] = Byte();
                return;
            default:
                for (size_t n = Below(5); n > 0; --n) payload.push_back(0xFF);
                return;
        }
    }

    std::mt19937 m_random;
};

// Each decoder over a stream that holds exactly the packet received.
TEST(GenericItemsFuzzTest, DecodersStayInsideTheBytesReceived) {
    HostileReplies replies(kSeed);
    for (int i = 0; i < 20000; ++i) {
        const Bytes packet = ReplyWith(replies.Next());
        HStream stream(false, static_cast<int>(packet.size()));
        Receive(stream, packet);
        const unsigned int payloadBytes = stream.BytesLeft();
        size_t decodedBytes = 0;
        try {
            switch (i % 4) {
                case 0:
                case 1: {
                    generic::Header header = generic::DecodeHeader(stream);
                    for (unsigned n = 0; n < header.itemCount; ++n) {
                        GenericCommand item = i % 4 == 0 ? generic::DecodeItemV0(stream)
                                                         : generic::DecodeItemV2(stream);
                        decodedBytes += 4 * (item.m_Floats.size() + item.m_Ints.size());
                    }
                    break;
                }
                case 2: {
                    generic::ItemHead head = generic::DecodeItemHead(stream);
                    uint32_t floats = head.byte1, pairs = head.byte2;
                    if (head.version >= 2) generic::DecodeCounts32(stream, floats, pairs);
                    GenericCommand item;
                    generic::DecodeValues(stream, floats, pairs, item);
                    decodedBytes += 4 * (item.m_Floats.size() + item.m_Ints.size());
                    break;
                }
                default:
                    decodedBytes += generic::DecodeText(stream).size();
                    break;
            }
        } catch (const generic::GenericReplyError&) {
        }
        ASSERT_LE(decodedBytes, payloadBytes) << "reply " << i;
    }
}

class GenericOperationsFuzzTest : public PumpFixture {
protected:
    void SetUp() override {
        PumpFixture::SetUp();
        SetDiagnosticLevel(DiagOff);  // thousands of failures need no log lines
        m_pump = std::make_unique<Pump>(&m_commands);
        m_connection = ConnectScripted(*m_pump);
    }
    void TearDown() override {
        m_pump.reset();
        PumpFixture::TearDown();
    }

    std::unique_ptr<Pump> m_pump;
    ScriptedConnection* m_connection = nullptr;
};

// Each operation decodes a consistent reply or fails with its outputs as
// they were.
TEST_F(GenericOperationsFuzzTest, OperationsDecodeConsistentlyOrLeaveTheirOutputs) {
    HostileReplies replies(kSeed + 1);
    constexpr unsigned short kRoom = 3;
    for (int i = 0; i < kOperations; ++i) {
        const Bytes payload = replies.Next();
        m_connection->QueueReply(ReplyWith(payload));
        switch (i % 3) {
            case 0: {
                GenericCommand items[kRoom];
                unsigned short count = kRoom;
                const bool read = i % 2 ? m_pump->GetTestResultsVer1(&count, items)
                                        : m_pump->GetTestResults(&count, items);
                ASSERT_LE(count, kRoom);
                size_t values = 0;
                for (const GenericCommand& item : items) {
                    ASSERT_EQ(item.m_Ints.size(), item.m_Strings.size());
                    values += item.m_Floats.size() + item.m_Ints.size();
                }
                if (!read) {
                    ASSERT_EQ(values, 0u);
                }
                ASSERT_LE(4 * values, payload.size() + kChecksumBytes);
                break;
            }
            case 1: {
                int floatCount = 0, intCount = 0;
                float* floats = nullptr;
                int* ints = nullptr;
                std::string* strings = nullptr;
                const bool read = i % 2 ? m_pump->GetParameterVer2(5, &floatCount, &intCount,
                                                                   &floats, &ints, &strings)
                                        : m_pump->GetParameter(5, &floatCount, &intCount, &floats,
                                                               &ints, &strings);
                std::unique_ptr<float[]> ownFloats(floats);
                std::unique_ptr<int[]> ownInts(ints);
                std::unique_ptr<std::string[]> ownStrings(strings);
                ASSERT_GE(floatCount, 0);
                ASSERT_GE(intCount, 0);
                ASSERT_LE(4 * static_cast<size_t>(floatCount + intCount),
                          payload.size() + kChecksumBytes);
                if (!read) {
                    ASSERT_TRUE(floatCount == 0 && intCount == 0 && !floats && !ints);
                }
                ASSERT_TRUE(floatCount == 0 || floats);
                ASSERT_TRUE(intCount == 0 || (ints && strings));
                break;
            }
            default: {
                std::string text = "before";
                if (m_pump->GetDiagnosticString(&text)) {
                    ASSERT_LE(text.size(), payload.size() + kChecksumBytes);
                } else {
                    ASSERT_EQ(text, "before");
                }
                break;
            }
        }
    }
    EXPECT_EQ(m_connection->m_requests.size(), static_cast<size_t>(kOperations));
}

}  // namespace
}  // namespace tolk::testing
