// The bus's transfer trace: a line per write, read and trigger that reaches
// a device, with the time, the address, the direction and the bytes.
#include <fstream>
#include <string>
#include <vector>

#include "Simulators/gpibbus/tests/GpibTestFixture.h"

namespace tolk::sim {
namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(GpibBusTest, TraceHasALinePerTransferWithTimeAddressDirectionAndBytes) {
    // 2026-12-15 08:30:01.250 UTC
    Clock().SetWallTime(
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1797323401250)));
    const std::string path = HomePath("bus.trace");
    std::string why;
    m_bus->Bus().SetTrace(TransferTrace::Open(path, &why));
    ASSERT_TRUE(why.empty()) << why;
    m_device->On("ID", std::string("A\0\xff", 3));

    int plain = OpenDevice();
    ASSERT_EQ(ibwrt(plain, "ID", 2) & ERR, 0);
    char buffer[8];
    ASSERT_EQ(ibrd(plain, buffer, sizeof(buffer)) & ERR, 0);
    ASSERT_EQ(ibtrg(plain) & ERR, 0);
    int secondary = ibdev(0, kAddress, 0x60 + 2, T3s, 1, 0);
    ASSERT_EQ(ibwrt(secondary, "\x01\x02", 2) & ERR, 0);
    // A read that gets no answer carries no bytes and leaves no line.
    m_device->Inject(ScriptedDevice::Fault::NoAnswer);
    EXPECT_NE(ibrd(plain, buffer, sizeof(buffer)) & ERR, 0);

    const std::string stamp = "2026-12-15T08:30:01.250Z ";
    EXPECT_EQ(Lines(path), (std::vector<std::string>{
                               stamp + "4 > \"ID\"",
                               stamp + "4 < \"A\\x00\\xFF\" 4100FF",
                               stamp + "4 T -",
                               stamp + "4.2 > \"\\x01\\x02\" 0102",
                           }));
}

// The bus protocols are ASCII: a transfer reads as text, with the hex beside
// it only where a byte is not text.
TEST(TransferTraceLine, TextIsQuotedWithEscapesAndHexOnlyBesideBinary) {
    const struct {
        std::string bytes;
        const char* line;
    } cases[] = {
        {"*IDN?\r\n", R"(5 > "*IDN?\r\n")"},
        {"A\tB \"C\" \\", R"(5 > "A\tB \"C\" \\")"},
        {std::string("OK\0", 3), R"(5 > "OK\x00" 4F4B00)"},
        {"\x7F\xC3\xA9", R"(5 > "\x7F\xC3\xA9" 7FC3A9)"},
        {"", "5 > -"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TransferTrace::Describe("5", TransferTrace::Direction::ToInstrument, c.bytes),
                  c.line);
    }
}

}  // namespace
}  // namespace tolk::sim
