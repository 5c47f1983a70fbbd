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
                               stamp + "4 > 4944",
                               stamp + "4 < 4100FF",
                               stamp + "4 T -",
                               stamp + "4.2 > 0102",
                           }));
}

}  // namespace
}  // namespace tolk::sim
