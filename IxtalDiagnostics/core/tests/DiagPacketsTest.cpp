// The diagnostics packets byte for byte: requests as Remote completes them,
// replies decoded from the bytes an instrument sends.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IxtalDiagnostics/core/DiagPackets.h"
#include "TolkRemote/tests/RemoteFixture.h"

namespace {

using namespace ixtal;
using remote_testing::CompletedPacket;
using remote_testing::Counted;
using remote_testing::Le32;
using remote_testing::LeFloat;
using remote_testing::PacketBytes;
using remote_testing::ReceivePacket;

TEST(DiagPacketsTest, RequestsOnTheWire) {
    ManualControlPacket manual(ManualControlSelector::SetFlow, 1.5f, 60.0f, 40.0f);
    const std::string manualBytes = CompletedPacket(manual, IxtalCommand::ManualControl);
    EXPECT_EQ(manual.GetStream().BytesEncoded(), 16);
    EXPECT_EQ(manualBytes.size(), 22u);
    EXPECT_EQ(manualBytes,
              PacketBytes(1000, Le32(1) + LeFloat(1.5f) + LeFloat(60.0f) + LeFloat(40.0f)));

    IdentifyPacket identify(120);
    EXPECT_EQ(CompletedPacket(identify, IxtalCommand::IdentifyOn),
              std::string("\x28\x00\x0A\x00\x78\x00\x00\x00\xAA\x00", 10));

    ixtal::SerialNumberPacket serial("AB");
    EXPECT_EQ(CompletedPacket(serial, IxtalCommand::SetSerialNumber),
              std::string("\x02\x00\x0B\x00\x03\x00\x41\x42\x00\x93\x00", 11));
}

// With its length word and zero byte a serial number fits the packet's 84
// bytes up to 81 characters.
TEST(DiagPacketsTest, SerialNumberOverflowsPast81Characters) {
    for (size_t length : {81u, 82u, 84u}) {
        ixtal::SerialNumberPacket serial(std::string(length, 'S').c_str());
        serial.EncodeDecode();
        const bool fits = length <= 81;
        EXPECT_EQ(serial.GetStream().OvfStatus() != 0, !fits) << length;
        EXPECT_EQ(serial.GetStream().BytesEncoded(), fits ? static_cast<int>(length) + 3 : 0)
            << length;
    }
}

TEST(DiagPacketsTest, StatusReplyOf25BytesFillsEveryField) {
    const std::string payload = std::string("\x06\x01", 2) + LeFloat(2.5f) + LeFloat(30.0f) +
                                LeFloat(70.0f) + LeFloat(12.25f) + LeFloat(1500.0f) +
                                std::string("\x02\x01\x00", 3);
    ASSERT_EQ(payload.size(), 25u);
    PumpStatusPacket reply;
    ReceivePacket(reply, PacketBytes(0, payload));
    const PumpStatus& s = reply.m_status;
    EXPECT_EQ(s.state, 6);
    EXPECT_EQ(s.remoteAlarms, 1);
    EXPECT_EQ(s.flow, 2.5f);
    EXPECT_EQ(s.compositionA, 30.0f);
    EXPECT_EQ(s.compositionB, 70.0f);
    EXPECT_EQ(s.runTime, 12.25f);
    EXPECT_EQ(s.pressure, 1500.0f);
    EXPECT_EQ(s.solventA, 2);
    EXPECT_EQ(s.solventB, 1);
    EXPECT_EQ(s.ventValve, 0);
    EXPECT_EQ(reply.GetStream().OvfStatus(), 0);
}

// A text longer than its 84-byte field keeps 83 characters, and the fields
// after it are read at their place (the field is bounded: AddressSanitizer
// sees any write past it).
TEST(DiagPacketsTest, OverlongReplyTextStaysInsideItsField) {
    const std::string payload = Le32(0xBEEF) + Le32(1) + Counted("name") +
                                Counted(std::string(300, 'V')) + Counted(std::string(90, 'S')) +
                                Le32(7) + Le32(8) + Le32(9) + Le32(10) + Le32(11) + Le32(1);
    auto reply = std::make_unique<SystemInfoPacket>();
    ReceivePacket(*reply, PacketBytes(0, payload));
    const FlashHeader& info = reply->m_info;
    EXPECT_EQ(info.word1, 0xBEEFu);
    EXPECT_EQ(std::string(info.version), std::string(83, 'V'));
    EXPECT_EQ(std::string(info.serialNumber), std::string(83, 'S'));
    EXPECT_EQ(info.modelId, 7u);
    EXPECT_EQ(info.flag, 1u);

    auto progress = std::make_unique<LeakTestProgressPacket>();
    ReceivePacket(*progress,
                  PacketBytes(0, Le32(0) + LeFloat(1) + LeFloat(2) + std::string(128, 'T')));
    EXPECT_EQ(std::string(progress->m_status), std::string(128, 'T'));
}

// Each reply's layout has the payload size of its table; encoded the other
// way round it fills exactly its capacity or less, never more.
TEST(DiagPacketsTest, ReplyLayoutsHaveTheirSizes) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<DiagPacket>()> make;
        int bytes;
    };
    const Case cases[] = {
        {"status", [] { return std::make_unique<PumpStatusPacket>(); }, 25},
        {"detail", [] { return std::make_unique<PumpDetailPacket>(); }, 36},
        {"prime", [] { return std::make_unique<PrimeParametersPacket>(); }, 8},
        {"life", [] { return std::make_unique<LifeCountersPacket>(); }, 36},
        {"offsets", [] { return std::make_unique<PressureOffsetsPacket>(); }, 16},
        {"leak progress", [] { return std::make_unique<LeakTestProgressPacket>(); }, 140},
        {"leak result", [] { return std::make_unique<LeakTestResultPacket>(); }, 168},
        // Two words, three empty texts (3 bytes each), six words.
        {"system info", [] { return std::make_unique<SystemInfoPacket>(); }, 41},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DiagPacket> packet = c.make();
        packet->SetDirection(false);
        packet->EncodeDecode();
        EXPECT_EQ(packet->GetStream().BytesEncoded(), c.bytes) << c.name;
        EXPECT_EQ(packet->GetStream().OvfStatus(), 0) << c.name;
    }
}

}  // namespace
