// How soon the host hears of a lost or hung instrument: for each fault of
// the table, the host's first GetStatus with errors comes within the bound
// of the fault, however long the poll that meets it may wait; the host's
// Stop then answers within seconds, and reaches the Ixtal pump also while a
// poll waits on a bus that does not answer.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>

#include "Host/tests/EndToEndFixture.h"
#include "Host/testsupport/FaultTimes.h"

namespace tolk::testing {
namespace {

using tolk::mainjob::FaultCase;
using tolk::mainjob::FaultTimes;

// The main job polls every second: three unreadable polls and the host's
// own poll period fit well within it.
constexpr std::chrono::seconds kErrorsBound(10);
constexpr std::chrono::seconds kStopBound(5);

class RunFaultTimesTest : public EndToEndTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(RunFaultTimesTest, TheHostHearsWithinTheBoundAndItsStopStillReachesThePump) {
    const FaultCase& fault = tolk::mainjob::HostFaultCases().at(GetParam());
    const std::string method = HomePath("method.xml");
    ASSERT_TRUE(tolk::mainjob::WriteMethodWithRunTime(method, "1.00"));
    const FaultTimes times =
        tolk::mainjob::TimeFault(*m_system, fault, TOLK_HOST_PROGRAM, method, kHostPatience);
    SCOPED_TRACE(Transcript(times.lines));
    ASSERT_TRUE(times.toErrors) << "the host never saw errors";
    ASSERT_TRUE(times.toStop) << "the host's Stop never answered";
    std::printf("%s: errors after %.1f s, Stop answered after %.1f s\n", fault.name,
                times.toErrors->count(), times.toStop->count());
    EXPECT_LT(*times.toErrors, kErrorsBound);
    EXPECT_LT(*times.toStop, kStopBound);
    EXPECT_EQ(Count(times.lines, "Stop: 0x00000000"), 1u);
    if (fault.ixtalAnswers) {
        EXPECT_GE(times.ixtalStops, 1u) << "the Stop did not reach the Ixtal pump";
    }
    EXPECT_GE(CountContaining(times.lines, "Failed to read module status ("), 1u);
    EXPECT_NE(times.exitCode, 0) << "a run with errors is no success";
    for (pid_t server : tolk::mainjob::LocalServerPrograms(TOLK_BIN_FOLDER)) AwaitEnd(server);
}

INSTANTIATE_TEST_SUITE_P(FaultTimes, RunFaultTimesTest,
                         ::testing::Range(size_t{0}, tolk::mainjob::HostFaultCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name = tolk::mainjob::HostFaultCases()[info.param].name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace tolk::testing
