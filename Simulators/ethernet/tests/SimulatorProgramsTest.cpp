// Each simulator program started for --help, for a bad argument, and for
// one status request against a running one, stopped by SIGTERM. The
// programs serve in real time: every read of a program's output is bounded,
// so that a start that hangs fails the test however slowly the machine runs
// (a start takes well under a second on a quiet machine).
#include <chrono>
#include <csignal>
#include <fstream>

#include "BuildTreePaths.h"
#include "Platform/http/HttpRequest.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "Simulators/ethernet/EthernetInstrument.h"

namespace tolk::sim {
namespace {

// A program that has not said its line by then hangs.
constexpr auto kHangBound = std::chrono::seconds(60);

// The program's next line; empty at the end of its output, or when it hangs
// (it is killed then, and its exit code tells).
std::string NextLine(testing::ChildProcess& program) {
    std::string line;
    return program.ReadLine(line, std::chrono::steady_clock::now() + kHangBound) ? line : "";
}

class SimulatorProgramsTest : public testing::TolkTest,
                              public ::testing::WithParamInterface<const char*> {};

// The status reply's payload length (packet length less 6), or -1.
int StatusPayloadBytes(const std::string& address) {
    CurlLibrary curl;
    if (curl.Load() != CurlLibrary::LoadResult::Loaded) return -1;
    HttpRequest upload(curl, address, 80, "PUT", "/Upload");
    upload.AddHeaders("Content-Disposition: attachment; filename=\"21\"", false);
    upload.SetBody("\x15\0\6\0\x1B\0", 6);
    if (!upload.Send() || !upload.ReceiveResponse() || upload.Status() != 200) return -1;
    HttpRequest fetch(curl, address, 80, "GET", "/Respond");
    if (!fetch.Send() || !fetch.ReceiveResponse() || fetch.Status() != 200) return -1;
    const std::string body = fetch.Body();
    if (body.size() < 6 || body[0] != 0 || body[1] != 0) return -1;
    return static_cast<int>(body.size()) - 6;
}

TEST_P(SimulatorProgramsTest, StartsAnswersAndStops) {
    const std::string program = GetParam();
    {
        testing::ChildProcess help(program, {"--help"});
        EXPECT_NE(NextLine(help).find("Usage:"), std::string::npos);
        EXPECT_EQ(help.Wait(), 0);
    }
    {
        testing::ChildProcess bad(program, {"--port", "70000"});
        EXPECT_EQ(NextLine(bad), "");
        EXPECT_EQ(bad.Wait(), 2);
    }
    {
        testing::ChildProcess unwritable(program, {"--trace", HomePath("none/trace")});
        EXPECT_EQ(NextLine(unwritable), "");
        EXPECT_EQ(unwritable.Wait(), 1);
    }
    const std::string trace = HomePath("simulator.trace");
    testing::ChildProcess simulator(program, {"--state", "1", "--trace", trace});
    const std::string said = NextLine(simulator);
    const std::string prefix = program.substr(program.rfind('/') + 1) + ": serving ";
    ASSERT_EQ(said.rfind(prefix, 0), 0u) << said;
    const int expected = program.find("ixtal") != std::string::npos ? 25 : 46;
    const std::string address = said.substr(prefix.size());
    EXPECT_EQ(StatusPayloadBytes(address), expected);
    {
        // A second one on the port in use does not share it.
        const std::string port = address.substr(address.rfind(':') + 1);
        testing::ChildProcess second(program, {"--port", port}, testing::ChildOutput::WithErrors);
        EXPECT_EQ(NextLine(second), prefix.substr(0, prefix.find(':')) + ": port " + port +
                                        " not bound: another program holds it");
        EXPECT_EQ(second.Wait(), 1);
    }
    simulator.Kill(SIGTERM);
    EXPECT_EQ(simulator.Wait(), 0);
    std::ifstream traced(trace);
    std::string upload, reply;
    std::getline(traced, upload);
    std::getline(traced, reply);
    EXPECT_NE(upload.find("/Upload > \"\\x15\\x00\\x06\\x00\\x1B\\x00\" 150006001B00"),
              std::string::npos)
        << upload;
    EXPECT_NE(reply.find("/Respond < \"\\x00\\x00"), std::string::npos) << reply;
}

INSTANTIATE_TEST_SUITE_P(Programs, SimulatorProgramsTest,
                         ::testing::Values(TOLK_IXTAL_SIM_PROGRAM, TOLK_RIVOK_SIM_PROGRAM));

}  // namespace
}  // namespace tolk::sim
