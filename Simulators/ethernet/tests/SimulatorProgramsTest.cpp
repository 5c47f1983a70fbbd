// Each simulator program started for --help, for a bad argument, and for
// one status request against a running one, stopped by SIGTERM. The
// programs serve in real time; each start, with what it answers, takes well
// under a second on a quiet machine, and a start that hangs fails the test.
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

// Generous: sanitizer builds on a loaded machine start programs slowly.
constexpr auto kPhaseBound = std::chrono::seconds(10);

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
    auto started = std::chrono::steady_clock::now();
    auto endPhase = [&started] {
        EXPECT_LT(std::chrono::steady_clock::now() - started, kPhaseBound);
        started = std::chrono::steady_clock::now();
    };
    {
        testing::ChildProcess help(program, {"--help"});
        EXPECT_NE(help.ReadLine().find("usage:"), std::string::npos);
        EXPECT_EQ(help.Wait(), 0);
    }
    endPhase();
    {
        testing::ChildProcess bad(program, {"--port", "70000"});
        EXPECT_EQ(bad.ReadLine(), "");
        EXPECT_EQ(bad.Wait(), 2);
    }
    {
        testing::ChildProcess unwritable(program, {"--trace", HomePath("none/trace")});
        EXPECT_EQ(unwritable.ReadLine(), "");
        EXPECT_EQ(unwritable.Wait(), 1);
    }
    endPhase();
    const std::string trace = HomePath("simulator.trace");
    testing::ChildProcess simulator(program, {"--state", "1", "--trace", trace});
    const std::string said = simulator.ReadLine();
    const std::string prefix = program.substr(program.rfind('/') + 1) + ": serving ";
    ASSERT_EQ(said.rfind(prefix, 0), 0u) << said;
    const int expected = program.find("ixtal") != std::string::npos ? 25 : 46;
    EXPECT_EQ(StatusPayloadBytes(said.substr(prefix.size())), expected);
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
    endPhase();
}

INSTANTIATE_TEST_SUITE_P(Programs, SimulatorProgramsTest,
                         ::testing::Values(TOLK_IXTAL_SIM_PROGRAM, TOLK_RIVOK_SIM_PROGRAM));

}  // namespace
}  // namespace tolk::sim
