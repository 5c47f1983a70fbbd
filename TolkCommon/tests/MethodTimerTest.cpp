/*
 * Times calls on a virtual clock and reads the results back from perf.log, so durations match to
 * the digit. The first timer reads the threshold from the registry and the process keeps it, so a
 * test has to set it before its first call. The threshold decides whether calls are logged at all,
 * each of them or just the slow ones. The last tests cover the label and the lock a timer holds
 * while it lives.
 */
#include <filesystem>
#include <future>
#include <regex>
#include <thread>

#include "LogFixture.h"
#include "Platform/thread/Thread.h"
#include "TolkCommon/services/DiagnosticTimers.h"
#include "TolkCommon/services/MethodTimer.h"

namespace {

class MethodTimerTest : public LogFixture {
protected:
    void Threshold(uint32_t msec) {
        PutRegistry(kInstrumentsRegistryKey, "PerfThresholdMsec",
                    tolk::RegistryValue::FromDword(msec));
    }
    // One timed call of `name` that lasts `duration` on the virtual clock.
    std::string Call(const char* name, std::chrono::milliseconds duration, int pumpIndex = -1) {
        MethodTimer timer(name, m_lock, pumpIndex);
        Clock().Advance(duration);
        return timer.Label();
    }
    tolk::RecursiveMutex m_lock;
};

// Matches the shape of the time stamp and the space after it, not its value.
const std::string kStamp = R"(\d\d-[A-Z][a-z]{2}-\d\d \d\d:\d\d:\d\d )";

TEST_F(MethodTimerTest, ThresholdOneWritesEveryCallUnderItsLabel) {
    Threshold(1);
    EXPECT_EQ(Call("oVordel:Identify", std::chrono::milliseconds(250)), "oVordel:Identify");
    EXPECT_EQ(PerfThresholdMsec, 1);
    EXPECT_EQ(Call("oVordel:GetStatus", std::chrono::milliseconds(0)), "oVordel:GetStatus");
    const std::string tid = std::to_string(tolk::CurrentThreadId());
    // Thresholds are logged in seconds: -1 msec, the value before the first read, appears as
    // -0.001 and 1 msec as 0.001. That line has an empty label because it belongs to no call.
    const std::regex expected(kStamp + R"(\[\] changed threshold from -0\.001 to 0\.001\n)" +
                              kStamp + R"(\[oVordel:Identify\] tid=)" + tid + R"(, 0\.2500 sec\n)" +
                              kStamp + R"(\[oVordel:GetStatus\] tid=)" + tid +
                              R"(, 0\.0000 sec\n)");
    // regex_match has to cover the whole file, so an extra line fails the test too.
    EXPECT_TRUE(std::regex_match(LogText("perf.log"), expected)) << LogText("perf.log");
}

TEST_F(MethodTimerTest, ZeroOrMissingThresholdMeasuresNothing) {
    EXPECT_EQ(Call("oVordel:Identify", std::chrono::seconds(5)), "");
    EXPECT_EQ(PerfThresholdMsec, 0);
    Threshold(1);  // read once per process: the registry is not read again
    EXPECT_EQ(Call("oVordel:Identify", std::chrono::seconds(5)), "");
    EXPECT_FALSE(std::filesystem::exists(LogFile("perf.log")));
}

TEST_F(MethodTimerTest, AboveOneOnlyCallsSlowerThanTheThreshold) {
    Threshold(2000);
    // A call that lasts exactly the threshold is not logged; one millisecond more is. The two
    // lines expected are the threshold change and Slow.
    Call("Fast", std::chrono::milliseconds(2000));
    Call("Slow", std::chrono::milliseconds(2001));
    const auto lines = Lines(LogText("perf.log"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("[] changed threshold from -0.001 to 2.000"), std::string::npos);
    EXPECT_NE(lines[1].find("[Slow] tid="), std::string::npos);
    EXPECT_NE(lines[1].find(", 2.0010 sec"), std::string::npos);
}

// The index is added before the cut. "oVordel:PrintMethodParameters" has 29 characters, so the
// space fills place 30 and the 0 is lost. A negative index adds nothing, and a null name becomes
// "Anon".
TEST_F(MethodTimerTest, LabelIsCutToThirtyCharactersWithThePumpIndex) {
    Threshold(1);
    const struct {
        const char* name;
        int pumpIndex;
        const char* label;
    } cases[] = {
        {"oVordel:GetStatusDetail", -1, "oVordel:GetStatusDetail"},
        {"oVordel:GetStatusDetail", 2, "oVordel:GetStatusDetail 2"},
        {"oVordel:PrintMethodParameters", 0, "oVordel:PrintMethodParameters "},
        {"An operation name well over thirty characters", -1, "An operation name well over th"},
        {nullptr, -1, "Anon"},
        {nullptr, 3, "Anon 3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call(c.name, std::chrono::milliseconds(1), c.pumpIndex), c.label);
    }
}

TEST_F(MethodTimerTest, HoldsTheOwnersLockForTheCall) {
    // The attempt needs a thread of its own: the lock is recursive, so the thread that holds it
    // would obtain it again. Wait(0) does not block, and get() waits for the answer.
    auto tryLock = [this] {
        return std::async(std::launch::async,
                          [this] {
                              const bool taken = m_lock.Wait(0) == tolk::WaitResult::Obtained;
                              if (taken) m_lock.Release();
                              return taken;
                          })
            .get();
    };
    {
        MethodTimer timer("Call", m_lock);
        MethodTimer nested("Inner", m_lock);  // the owner's own thread enters again
        EXPECT_FALSE(tryLock());
    }
    // Both timers have ended, so each of the two entries has been released.
    EXPECT_TRUE(tryLock());
}

}  // namespace
