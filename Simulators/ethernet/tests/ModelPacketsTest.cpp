// The models' packets against byte strings worked out from the wire layout
// by hand: the three text forms, the frame with its checksum, a request
// taken apart, and texts that end early.
#include "Simulators/ethernet/ModelPackets.h"

#include <gtest/gtest.h>

#include <functional>

namespace tolk::sim {
namespace {

TEST(ModelPackets, TextsAsTheInstrumentPacketsCarryThem) {
    const struct {
        const char* what;
        std::function<void(WireWriter&)> write;
        std::string bytes;
    } cases[] = {
        {"text", [](WireWriter& w) { PutText(w, "AB"); }, std::string{'\x02', '\x00', 'A', 'B'}},
        {"counted text", [](WireWriter& w) { PutCountedText(w, "AB"); },
         std::string{'\x03', '\x00', 'A', 'B', '\x00'}},
        {"fixed text cut", [](WireWriter& w) { PutFixedText(w, "ABCD", 4); },
         std::string{'A', 'B', 'C', '\x00'}},
        {"fixed text padded", [](WireWriter& w) { PutFixedText(w, "A", 3); },
         std::string{'A', '\x00', '\x00'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WireWriter out;
        c.write(out);
        EXPECT_EQ(out.Bytes(), c.bytes);
    }
}

TEST(ModelPackets, TextsAreTakenBackUntilTheyEndEarly) {
    WireWriter out;
    PutText(out, "pump");
    PutCountedText(out, "IX-7");
    const std::string bytes = out.Bytes();
    WireReader in(bytes);
    EXPECT_EQ(TakeText(in), "pump");
    EXPECT_EQ(TakeCountedText(in), "IX-7");
    EXPECT_TRUE(in.AtEnd());

    // A count past the end must not yield the bytes that are there.
    const std::string cut = std::string{'\x05', '\x00', 'a', 'b'};
    WireReader early(cut);
    EXPECT_EQ(TakeText(early), "");
    EXPECT_FALSE(early.Ok());
}

TEST(ModelPackets, PacketsAreFramedAndTakenApart) {
    const std::string packet = FramedPacket(21, std::string{'\x01', '\x02'});
    // Code 21, length 8, payload, checksum 0x15 + 0x08 + 0x01 + 0x02 = 0x20.
    EXPECT_EQ(packet,
              (std::string{'\x15', '\x00', '\x08', '\x00', '\x01', '\x02', '\x20', '\x00'}));
    // Length 306 = 0x0132; checksum 0x34 + 0x12 + 0x32 + 0x01 + 300 = 0x01A5.
    const std::string header{'\x34', '\x12', '\x32', '\x01'}, checksum{'\xA5', '\x01'};
    EXPECT_EQ(FramedPacket(0x1234, std::string(300, '\x01')),
              header + std::string(300, '\x01') + checksum);

    const ModelRequest request = ReadRequest(packet);
    EXPECT_EQ(request.command, 21);
    EXPECT_EQ(request.payload, (std::string{'\x01', '\x02'})) << "the checksum is no payload";
    EXPECT_EQ(ReadRequest(std::string{'\x15', '\x00', '\x06', '\x00', '\x1B'}).command, -1);
}

}  // namespace
}  // namespace tolk::sim
