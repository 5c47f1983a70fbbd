// The Rivok diagnostics packets byte for byte: requests as Remote completes
// them, replies decoded from the bytes the organizer sends, and the three
// built-in method tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RivokDiagnostics/core/MethodTables.h"
#include "RivokDiagnostics/core/RivokPackets.h"
#include "TolkRemote/tests/RemoteFixture.h"

namespace {

using namespace rivok;
using remote_testing::CompletedPacket;
using remote_testing::Counted;
using remote_testing::Le32;
using remote_testing::LeFloat;
using remote_testing::PacketBytes;
using remote_testing::ReceivePacket;

std::string U8(uint8_t value) {
    return std::string(1, static_cast<char>(value));
}

TEST(RivokPacketsTest, StatusReplyOf46BytesFillsEveryField) {
    std::string payload = U8(9) + Le32(2) + LeFloat(12.5f) + U8(1);
    for (uint32_t s : {1u, 0u, 1u, 1u, 0u, 1u}) payload += Le32(s);
    payload += Le32(2) + Le32(7) + Le32(11);
    ASSERT_EQ(payload.size(), 46u);
    RivokPacket reply(true);
    ReceivePacket(reply, PacketBytes(0, payload));
    const RivokStatus& s = reply.m_status;
    EXPECT_EQ(s.reserved, 9);
    EXPECT_EQ(s.state, 2u);
    EXPECT_EQ(s.runTime, 12.5f);
    EXPECT_EQ(s.errors, 1);
    EXPECT_EQ(std::vector<uint32_t>(s.switches, s.switches + 6),
              (std::vector<uint32_t>{1, 0, 1, 1, 0, 1}));
    EXPECT_EQ(s.analyticalPrep, 2u);
    EXPECT_EQ(s.columnSelector, 7u);
    EXPECT_EQ(s.columnSelection, 11u);
    EXPECT_EQ(reply.GetStream().OvfStatus(), 0);
}

TEST(RivokPacketsTest, RequestsOnTheWire) {
    // The plain commands carry 46 zero bytes.
    RivokPacket empty(false);
    EXPECT_EQ(CompletedPacket(empty, RivokCommand::StartMethod),
              PacketBytes(15, std::string(46, '\0')));

    RivokIdentifyPacket identify(10);
    EXPECT_EQ(CompletedPacket(identify, RivokCommand::IdentifyOn), PacketBytes(40, Le32(10)));

    RivokSerialNumberPacket serial("RV-12");
    EXPECT_EQ(CompletedPacket(serial, RivokCommand::SetSerialNumber),
              PacketBytes(2, Counted("RV-12")));
}

// With its length word and zero byte a serial number fits the packet's 120
// bytes up to 117 characters; a longer one is neither written nor sent.
TEST(RivokPacketsTest, SerialNumberOverflowsPast117Characters) {
    for (size_t length : {117u, 118u, 200u}) {
        RivokSerialNumberPacket serial(std::string(length, 'S'));
        serial.EncodeDecode();
        const bool fits = length <= 117;
        EXPECT_EQ(serial.GetStream().OvfStatus() != 0, !fits) << length;
        EXPECT_EQ(serial.GetStream().BytesEncoded(), fits ? static_cast<int>(length) + 3 : 0)
            << length;
    }
}

TEST(RivokPacketsTest, InformationStatisticsAndAlarmReplies) {
    RivokInfoPacket info;
    ReceivePacket(info, PacketBytes(0, U8(0) + Counted("RV-2231") + Le32(2) + Le32(10) + Le32(11)));
    EXPECT_STREQ(info.m_serialNumber, "RV-2231");
    EXPECT_EQ(std::vector<uint32_t>(info.m_valveTypes, info.m_valveTypes + 3),
              (std::vector<uint32_t>{2, 10, 11}));

    RivokInfo2Packet info2;
    ReceivePacket(info2, PacketBytes(0, U8(0) + Counted("3.07b") + Le32(0xBEEF12)));
    EXPECT_STREQ(info2.m_firmwareVersion, "3.07b");
    EXPECT_EQ(info2.m_checksum, 0xBEEF12u);

    ValveStatisticsPacket statistics;
    std::string payload = U8(0);
    for (uint32_t value = 1; value <= 7; ++value) payload += Le32(value * 100);
    ReceivePacket(statistics, PacketBytes(0, payload));
    EXPECT_EQ(statistics.m_powerOnMinutes, 100u);
    EXPECT_EQ(statistics.m_analyticalPrepCycles, 200u);
    EXPECT_EQ(statistics.m_analyticalPrepErrors, 300u);
    EXPECT_EQ(statistics.m_columnSelectorCycles, 400u);
    EXPECT_EQ(statistics.m_columnSelectorErrors, 500u);
    EXPECT_EQ(statistics.m_regenerationCycles, 600u);
    EXPECT_EQ(statistics.m_regenerationErrors, 700u);

    RivokAlarmPacket alarm;
    EXPECT_EQ(alarm.m_level, 0);
    ReceivePacket(alarm, PacketBytes(0, U8(2) + Counted("Valve 3 stalled")));
    EXPECT_EQ(alarm.m_level, 2);
    EXPECT_STREQ(alarm.m_text, "Valve 3 stalled");
}

// A text longer than its field (87, 23 and 81 bytes) keeps what fits, and
// the fields after it are read at their place. The fields are bounded:
// AddressSanitizer sees any write past them.
TEST(RivokPacketsTest, OverlongReplyTextsStayInsideTheirFields) {
    auto info = std::make_unique<RivokInfoPacket>();
    ReceivePacket(*info, PacketBytes(0, U8(0) + Counted(std::string(300, 'S')) + Le32(1) + Le32(2) +
                                            Le32(11)));
    EXPECT_EQ(std::string(info->m_serialNumber), std::string(86, 'S'));
    EXPECT_EQ(info->m_valveTypes[2], 11u);

    auto info2 = std::make_unique<RivokInfo2Packet>();
    ReceivePacket(*info2, PacketBytes(0, U8(0) + Counted(std::string(40, 'V')) + Le32(0x1234)));
    EXPECT_EQ(std::string(info2->m_firmwareVersion), std::string(22, 'V'));
    EXPECT_EQ(info2->m_checksum, 0x1234u);

    auto alarm = std::make_unique<RivokAlarmPacket>();
    ReceivePacket(*alarm, PacketBytes(0, U8(1) + Counted(std::string(1500, 'A'))));
    EXPECT_EQ(alarm->m_level, 1);
    EXPECT_EQ(std::string(alarm->m_text), std::string(80, 'A'));

    // A reply longer than the packet's buffer is cut to it: the text that
    // runs past the end leaves its field empty.
    auto cut = std::make_unique<RivokAlarmPacket>();
    ReceivePacket(*cut, PacketBytes(0, U8(3) + Counted(std::string(2500, 'B'))));
    EXPECT_EQ(cut->m_level, 3);
    EXPECT_STREQ(cut->m_text, "");
}

// Each reply's layout has the payload size of its table and fits its
// capacity.
TEST(RivokPacketsTest, LayoutsHaveTheirSizes) {
    struct Case {
        const char* name;
        std::unique_ptr<DiagPacket> packet;
        int bytes;
        int capacity;
    };
    Case cases[] = {
        {"status", std::make_unique<RivokPacket>(true), 46, 88},
        // One byte, an empty text (3 bytes), three words.
        {"info", std::make_unique<RivokInfoPacket>(), 16, 136},
        {"info2", std::make_unique<RivokInfo2Packet>(), 8, 64},
        {"statistics", std::make_unique<ValveStatisticsPacket>(), 29, 68},
        {"alarm", std::make_unique<RivokAlarmPacket>(), 4, 84},
        {"identify", std::make_unique<RivokIdentifyPacket>(0), 4, 40},
    };
    for (Case& c : cases) {
        c.packet->SetDirection(false);
        c.packet->EncodeDecode();
        EXPECT_EQ(c.packet->GetStream().BytesEncoded(), c.bytes) << c.name;
        EXPECT_EQ(c.packet->GetStream().OvfStatus(), 0) << c.name;
    }
}

// --- The method tables ------------------------------------------------

struct Event {
    float time;
    uint8_t target;
    uint8_t value;
};

// The payload of a table: the fixed head, then each event with its fourth
// field of 0.1.
std::string TablePayload(float runTime, const std::vector<uint32_t>& words,
                         const std::vector<Event>& events) {
    std::string payload = U8(0) + LeFloat(runTime);
    for (uint32_t word : words) payload += Le32(word);
    payload += U8(1) + U8(static_cast<uint8_t>(events.size()));
    for (const Event& e : events)
        payload += LeFloat(e.time) + U8(e.target) + U8(e.value) + LeFloat(0.1f);
    return payload;
}

// Step k of the tenth-minute methods.
float Tenth(int k) {
    return static_cast<float>(k * 0.1);
}

// Events given as (step, target, value) with the time of the step.
std::vector<Event> InTenths(const std::vector<std::array<int, 3>>& rows) {
    std::vector<Event> events;
    for (const auto& [k, target, value] : rows) {
        events.push_back({Tenth(k), static_cast<uint8_t>(target), static_cast<uint8_t>(value)});
    }
    return events;
}

TEST(MethodTablesTest, TablesOnTheWire) {
    const std::vector<Event> method1 = {{0, 7, 2},  {0.1f, 7, 1}, {1, 1, 1},  {2, 2, 1},
                                        {3, 3, 1},  {4, 4, 1},    {5, 5, 1},  {6, 6, 1},
                                        {7, 1, 0},  {8, 2, 0},    {9, 3, 0},  {10, 4, 0},
                                        {11, 5, 0}, {12, 6, 0},   {13, 9, 2}, {14, 9, 1}};
    const std::vector<Event> method2 = InTenths(
        {{0, 1, 1},  {1, 1, 2},  {2, 1, 3},  {3, 1, 0},  {4, 2, 1},  {5, 2, 2},  {6, 2, 3},
         {7, 2, 0},  {8, 3, 1},  {9, 3, 2},  {10, 3, 3}, {11, 3, 0}, {12, 4, 1}, {13, 4, 2},
         {14, 4, 3}, {15, 4, 0}, {16, 5, 1}, {17, 5, 2}, {18, 5, 3}, {19, 5, 0}, {20, 6, 1},
         {21, 6, 2}, {22, 6, 3}, {23, 6, 0}, {24, 6, 2}});
    const std::vector<Event> method3 = InTenths(
        {{0, 7, 2},  {1, 9, 11}, {2, 7, 1},  {3, 9, 2},  {4, 7, 2},  {5, 9, 1},  {6, 7, 1},
         {7, 9, 2},  {8, 7, 2},  {9, 9, 1},  {10, 7, 1}, {11, 9, 2}, {12, 7, 2}, {13, 9, 1},
         {14, 7, 1}, {15, 9, 2}, {16, 7, 2}, {17, 9, 1}, {18, 7, 1}, {19, 9, 2}, {20, 7, 2},
         {21, 9, 1}, {22, 7, 1}, {23, 9, 2}, {24, 7, 2}});
    struct Case {
        int number;
        std::string payload;
        size_t wireBytes;
    };
    const Case cases[] = {
        {1, TablePayload(15.01f, {0, 1, 2, 3, 4, 0, 1, 2, 1}, method1), 209},
        {2, TablePayload(3, {0, 1, 2, 3, 4, 0, 1, 2, 2}, method2), 299},
        {3, TablePayload(6, {0, 1, 2, 3, 4, 0, 2, 1, 11}, method3), 299},
    };
    for (const Case& c : cases) {
        RivokMethodPacket packet(c.number);
        const std::string wire = CompletedPacket(packet, RivokCommand::LoadMethod);
        EXPECT_EQ(wire.size(), c.wireBytes) << c.number;
        EXPECT_EQ(wire, PacketBytes(22, c.payload)) << c.number;
        EXPECT_EQ(packet.GetStream().OvfStatus(), 0) << c.number;
    }
}

}  // namespace
