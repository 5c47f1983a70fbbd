// The DHCP responder's wire side: which requests it answers, what it reads
// from their options and the acknowledgement it builds, byte for byte.
#include <functional>
#include <string>

#include "Platform/testsupport/TolkTest.h"
#include "TolkRemote/tests/DhcpFixture.h"

namespace {

using remote_testing::Bytes;
using remote_testing::Join;
using remote_testing::Option;
using remote_testing::Request;
using remote_testing::Responder;
using remote_testing::Text;

// Runs the responder's packet functions on requests built in memory, without a socket. A request
// passes a filter, raw bytes become a packet, the option area is read into an identity, and an
// acknowledgement is built from the request; the tests take these stages one by one. Inputs are
// literal bytes because lengths and offsets are what is checked. The acknowledgement tests
// configure a Responder's addresses before asking it for a reply.
class DhcpPacketTest : public tolk::testing::TolkTest {
protected:
    // The identity read from an option area of exactly these bytes.
    static FlashHeader Read(const Bytes& area) {
        FlashHeader identity;
        Responder::GetOptions(area.data(), static_cast<int>(area.size()), identity);
        return identity;
    }
};

TEST_F(DhcpPacketTest, OnlyRequestsOfHalvorInstrumentsAreAnswered) {
    // A row that stops after its change runs with the matching sender, the client port and a
    // full-size datagram, and expects refusal.
    struct Case {
        const char* what;
        std::function<void(bootp_s&)> change;
        std::string sender = "10.0.0.5";
        int port = kDhcpClientPort;
        size_t received = sizeof(bootp_s);
        bool accepted = false;
    };
    const Case cases[] = {
        {"as sent", [](bootp_s&) {}, "10.0.0.5", 68, sizeof(bootp_s), true},
        {"asking for the Halvor server",
         [](bootp_s& p) { std::strcpy(p.sname, "Halvor_DHCP:Server"); }, "10.0.0.5", 68,
         sizeof(bootp_s), true},
        {"short datagram", [](bootp_s&) {}, "10.0.0.5", 68, 300, true},
        {"nothing received", [](bootp_s&) {}, "10.0.0.5", 68, 0},
        {"from the server port", [](bootp_s&) {}, "10.0.0.5", 67},
        {"a reply", [](bootp_s& p) { p.op = 2; }},
        {"not Ethernet", [](bootp_s& p) { p.htype = 6; }},
        {"hardware address length 8", [](bootp_s& p) { p.hlen = 8; }},
        {"hardware address zero", [](bootp_s& p) { std::memset(p.chaddr, 0, 6); }},
        {"another maker's interface", [](bootp_s& p) { p.chaddr[2] = 0xC3; }},
        {"no client address", [](bootp_s& p) { std::memset(p.ciaddr, 0, 4); }, "0.0.0.0"},
        {"sent from another address", [](bootp_s&) {}, "10.0.0.6"},
        {"asking for another server", [](bootp_s& p) { std::strcpy(p.sname, "OtherServer"); }},
        {"server name filling its field",
         [](bootp_s& p) { std::memset(p.sname, 'H', sizeof p.sname); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bootp_s packet = Request();
        c.change(packet);
        // Only the byte count tells of a short datagram: the packet in memory is complete even
        // when the row says 300 or 0 bytes came in.
        EXPECT_EQ(IsHalvorDhcpRequest(packet, c.received, c.sender, c.port), c.accepted);
    }
}

TEST_F(DhcpPacketTest, DatagramIsTakenIntoAZeroFilledPacket) {
    Bytes datagram(600, 0xAB);
    bootp_s packet = DhcpPacketFrom(datagram);
    EXPECT_EQ(packet.options[307], 0xAB);
    Bytes shortOne(10, 0xAB);
    packet = DhcpPacketFrom(shortOne);
    // Ten bytes cover offsets 0 to 9. The transaction id at 4 to 7 is filled, while the client
    // address at 12 and the options are zero.
    EXPECT_EQ(packet.xid[1], 0xAB);
    EXPECT_EQ(packet.ciaddr[0], 0);
    EXPECT_EQ(packet.options[0], 0);
    // Found by fuzzing: an empty datagram has no data pointer; it gives a
    // zero packet without a null pointer reaching memcpy.
    packet = DhcpPacketFrom({});
    EXPECT_EQ(packet.op, 0);
    EXPECT_EQ(packet.xid[1], 0);
}

TEST_F(DhcpPacketTest, OptionsFillTheIdentity) {
    // Numbers are read high byte first: 00 00 01 02 gives 0x102 and 01 F4 gives 500. Sub-option 8
    // counts with its first byte only, so 2A FF gives 0x2A, and sub-option 2 is reduced to a flag,
    // so 7 gives 1. The unknown code 99 is stepped over by its length.
    const Bytes vendor = Join({
        Option(1, Text("Pump")),
        Option(2, {0x07}),
        Option(3, {0x00, 0x00, 0x01, 0x02}),
        Option(4, {0x01, 0x00, 0x00, 0x00}),
        Option(6, Text("1.00.1000")),
        Option(8, {0x2A, 0xFF}),
        Option(9, {0x01, 0xF4}),
        Option(10, {0x00, 0x00, 0x00, 0x0A}),
        Option(11, {0x00, 0x00, 0x00, 0x0B}),
        Option(12, {0xFF, 0xFF, 0xFF, 0xFF}),
        Option(99, Text("skipped")),
        Bytes{255},
        Option(5, Text("after the end")),
    });
    // Zero bytes are padding without a length byte. Option 12 out here must not be taken for
    // sub-option 12, and the serial number after the end option must not replace SN-42.
    const Bytes area = Join({Bytes{0, 0}, Option(60, Text("SN-42")), Option(12, {1, 2, 3}),
                             Option(43, vendor), Bytes{255}, Option(60, Text("late"))});
    FlashHeader identity = Read(area);
    EXPECT_STREQ(identity.serialNumber, "SN-42");
    EXPECT_STREQ(identity.name, "Pump");
    EXPECT_EQ(identity.flag, 1u);
    EXPECT_EQ(identity.word1, 0x102u);
    EXPECT_EQ(identity.word2, 0x1000000u);
    EXPECT_STREQ(identity.version, "1.00.1000");
    EXPECT_EQ(identity.word7, 0x2Au);
    EXPECT_EQ(identity.modelId, 500u);
    EXPECT_EQ(identity.word8, 10u);
    EXPECT_EQ(identity.word9, 11u);
    EXPECT_EQ(identity.word10, 0xFFFFFFFFu);

    // Sub-option 5 names the instrument too; the later one holds.
    identity = Read(
        Option(43, Join({Option(1, Text("First")), Option(5, Text("Second")), Option(2, {0x00})})));
    EXPECT_STREQ(identity.name, "Second");
    EXPECT_EQ(identity.flag, 0u);
}

TEST_F(DhcpPacketTest, VendorOptionYieldsOnlyItsOwnSubOptions) {
    // The vendor option's last sub-option claims more than the option holds;
    // the option after it is no part of it.
    const Bytes area =
        Join({Bytes{43, 5}, Option(1, Text("A")), Bytes{6, 9}, Option(60, Text("SN")), Bytes{255}});
    // Option 43 holds the five bytes 1, 1, 'A', 6, 9. Sub-option 6 claims nine bytes with none
    // left, so it is dropped, the name before it is kept, and reading goes on at option 60.
    FlashHeader identity = Read(area);
    EXPECT_STREQ(identity.name, "A");
    EXPECT_STREQ(identity.version, "");
    EXPECT_STREQ(identity.serialNumber, "SN");
}

TEST_F(DhcpPacketTest, HostileLengthsStayInsideTheirAreas) {
    struct Case {
        const char* what;
        Bytes area;
        std::function<void(const FlashHeader&)> check;
    };
    const std::string longText(200, 'L');
    // Option 60 with length 40 but two bytes present is dropped whole, not shortened to SN. In the
    // last row the vendor option holds one byte, the code 6; the byte after it is 60, the next
    // option's code, and must not serve as the sub-option's length.
    const Case cases[] = {
        {"option past the area's end", Join({Bytes{60, 40}, Text("SN")}),
         [](const FlashHeader& h) { EXPECT_STREQ(h.serialNumber, ""); }},
        {"length byte past the end", Bytes{0, 0, 60},
         [](const FlashHeader& h) { EXPECT_STREQ(h.serialNumber, ""); }},
        {"no end option", Option(60, Text("SN")),
         [](const FlashHeader& h) { EXPECT_STREQ(h.serialNumber, "SN"); }},
        {"texts keep 83 characters",
         Join({Option(60, Text(longText)), Option(43, Option(6, Text(longText)))}),
         [&](const FlashHeader& h) {
             EXPECT_EQ(std::string(h.serialNumber), longText.substr(0, 83));
             EXPECT_EQ(std::string(h.version), longText.substr(0, 83));
         }},
        {"text with a zero inside", Option(60, Bytes{'A', 0, 'B'}),
         [](const FlashHeader& h) { EXPECT_STREQ(h.serialNumber, "A"); }},
        {"numbers shorter than their field",
         Option(43, Join({Option(3, {1, 2}), Option(9, {7}), Option(2, {})})),
         [](const FlashHeader& h) {
             // Two bytes for a four-byte number, one for a two-byte number and none for the flag:
             // such values are ignored, not padded.
             EXPECT_EQ(h.word1, 0u);
             EXPECT_EQ(h.modelId, 0u);
             EXPECT_EQ(h.flag, 0u);
         }},
        {"sub-option length byte past the option", Join({Bytes{43, 1, 6}, Option(60, Text("S"))}),
         [](const FlashHeader& h) {
             EXPECT_STREQ(h.version, "");
             EXPECT_STREQ(h.serialNumber, "S");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check(Read(c.area));
    }
    FlashHeader untouched;
    // A null area with a positive length and a real area with length 0 both leave the serial
    // number empty. The temporary vector lives until the second call returns, so its pointer is
    // valid.
    Responder::GetOptions(nullptr, 10, untouched);
    Responder::GetOptions(Bytes{60, 1, 'X'}.data(), 0, untouched);
    EXPECT_STREQ(untouched.serialNumber, "");
}

// The acknowledgement of a request as it goes on the wire.
TEST_F(DhcpPacketTest, AcknowledgementByteForByte) {
    Responder responder;
    responder.Configure("192.168.0.1", "255.255.255.0", "192.168.0.254");
    bootp_s request = Request(Join({Option(60, Text("SN-42")), Bytes{255}}));
    std::strcpy(request.sname, "Halvor_DHCP:Server");

    // Starting from the request's own header makes the comparison cover the echoed fields too,
    // such as the transaction id, hardware address, server name and cookie.
    Bytes expected(reinterpret_cast<const uint8_t*>(&request),
                   reinterpret_cast<const uint8_t*>(&request) + kDhcpHeaderBytes);
    expected[0] = 2;                  // op: reply
    expected[8] = expected[9] = 0;    // seconds
    const Bytes client{10, 0, 0, 5};  // your address = client address
    std::copy(client.begin(), client.end(), expected.begin() + 16);
    const Bytes own{192, 168, 0, 1};  // server address
    std::copy(own.begin(), own.end(), expected.begin() + 20);
    // Mask, router, message type, server identifier and end take 6 + 6 + 3 + 6 + 1 = 22 bytes. The
    // answer has to stop there, since padding would make the vectors differ.
    const Bytes options{1,   4,  255, 255, 255, 0, 3,   4,   192, 168, 0,
                        254, 53, 1,   5,   54,  4, 192, 168, 0,   1,   255};
    Bytes withRouter = Join({expected, options});
    EXPECT_EQ(responder.InfoResponsePacket(request), withRouter);

    responder.Configure("192.168.0.1", "255.255.0.0", "");
    // Without a router, option 3 is left out rather than sent as zero, which leaves 16 bytes.
    const Bytes noRouter{1, 4, 255, 255, 0, 0, 53, 1, 5, 54, 4, 192, 168, 0, 1, 255};
    EXPECT_EQ(responder.InfoResponsePacket(request), Join({expected, noRouter}));
}

TEST_F(DhcpPacketTest, OptionsOfTheAcknowledgementFitTheirArea) {
    Responder responder;
    responder.Configure("10.1.2.3", "255.0.0.0", "");
    struct Case {
        int length;
        Bytes written;
    };
    const Case cases[] = {
        // 60 bytes left after the mask: message type and server identifier.
        {66, {1, 4, 255, 0, 0, 0, 53, 1, 5, 54, 4, 10, 1, 2, 3, 255}},
        // 59 left: only the end.
        {65, {1, 4, 255, 0, 0, 0, 255}},
        // Not even the mask fits.
        {3, {255}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Bytes area(static_cast<size_t>(c.length) + 4, 0xEE);
        int written = responder.SetOptions(area.data(), c.length, kDhcpAck);
        // Stops the test on a wrong count, because the next line slices the area by it.
        ASSERT_EQ(written, static_cast<int>(c.written.size()));
        EXPECT_EQ(Bytes(area.begin(), area.begin() + written), c.written);
        // Nothing past the area given.
        EXPECT_EQ(Bytes(area.end() - 4, area.end()), (Bytes{0xEE, 0xEE, 0xEE, 0xEE}));
    }
}

}  // namespace
