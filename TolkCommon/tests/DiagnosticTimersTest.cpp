/*
 * Checks the stopwatch, the performance log and the data dump against a clock that the tests
 * advance by hand, so elapsed times are exact and no test sleeps. The stopwatch and the dump need
 * logging to be on, while the performance log looks at its own threshold. Each test first logs a
 * line, so that the stored level is in force before the timer calls.
 */
#include <cstring>
#include <filesystem>
#include <regex>

#include "LogFixture.h"
#include "TolkCommon/services/DiagnosticTimers.h"

namespace {

using DiagnosticTimersTest = LogFixture;

TEST_F(DiagnosticTimersTest, StopwatchIsSilentWhileLoggingIsOff) {
    LogSettings(0);
    DiagnosticLog(DiagServiceAlarm, "Test", "settings read");
    ResetDiagnosticTime("Pump");
    Clock().Advance(std::chrono::seconds(2));
    // Two seconds have passed, yet the answer is zero, since the reset did not start the watch
    // while logging was off.
    EXPECT_EQ(GetDiagnosticTime("Pump", DiagTiming), 0.0);
    EXPECT_FALSE(std::filesystem::exists(LogFile("log.txt")));
}

TEST_F(DiagnosticTimersTest, StopwatchMeasuresOnTheSuitesClock) {
    LogSettings(3);
    DiagnosticLog(DiagError, "Test", "settings read");
    EXPECT_EQ(GetDiagnosticTime(nullptr, DiagTiming), 0.0);  // never started
    ResetDiagnosticTime("Pump");
    Clock().Advance(std::chrono::milliseconds(1500));
    // Reading with DiagOff returns the time without writing a line, which is why four lines are
    // expected below and not five. Reading does not stop or restart the watch, so the next call
    // gets 1.5 again.
    EXPECT_DOUBLE_EQ(GetDiagnosticTime(nullptr, DiagOff), 1.5);
    EXPECT_DOUBLE_EQ(GetDiagnosticTime("Pump", DiagTiming), 1.5);
    ResetDiagnosticTime(nullptr);
    const auto lines = Lines(LogText("log.txt"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[1].find("[Timer] 01 Start timer --> (Pump)"), std::string::npos);
    EXPECT_NE(lines[2].find("[Timer] 01 --> (Pump) elapsed time = 1.500 sec"), std::string::npos);
    EXPECT_NE(lines[3].find("[Timer] 01 Start timer -->"), std::string::npos);
}

TEST_F(DiagnosticTimersTest, PerformanceLogFollowsTheThresholdNotTheLevel) {
    LogSettings(0);
    DiagnosticLog(DiagServiceAlarm, "Test", "settings read");
    // Zero and negative thresholds both switch the performance log off.
    for (int32_t threshold : {-1, 0}) {
        PerfThresholdMsec = threshold;
        PerformanceLog("Identify", "took %d ms", threshold);
    }
    EXPECT_FALSE(std::filesystem::exists(LogFile("perf.log")));
    PerfThresholdMsec = 1;
    PerformanceLog("Identify", "took %d ms", 1250);
    const std::regex line(R"(\d\d-[A-Z][a-z]{2}-\d\d \d\d:\d\d:\d\d \[Identify\] took 1250 ms\n)");
    EXPECT_TRUE(std::regex_match(LogText("perf.log"), line)) << LogText("perf.log");
}

TEST_F(DiagnosticTimersTest, DumpWritesOneLinePerValueIntoTheLogFolder) {
    LogSettings(1);
    DiagnosticLog(DiagError, "Test", "settings read");
    uint32_t allOnes = 0xFFFFFFFF;
    float inject;
    // Copies the bits as they are; these make a NaN, which the dump marks with an INJECT line.
    std::memcpy(&inject, &allOnes, sizeof inject);
    const float values[] = {1.5f, inject, 2.0f};
    // The dots and slashes are dropped from the name, so the file becomes xPumpData.txt inside the
    // log folder.
    DumpDataBuffer(values, 3, "../x/Pump");
    Clock().Advance(std::chrono::seconds(2));
    DumpDataBuffer(values, 1, "../x/Pump");
    const std::string text = LogText("xPumpData.txt");
    // The bracket holds whole seconds since the first dump, hence 000002 after the clock moves.
    // The sign of a NaN may or may not be printed, so both forms match.
    const std::regex dump(
        "\\[000000\\] 1\\.500 : 0x3fc00000\r\n"
        "\nINJECT\n\\[000000\\] -?nan : 0xffffffff\r\n"
        "\\[000000\\] 2\\.000 : 0x40000000\r\n"
        "\\[000002\\] 1\\.500 : 0x3fc00000\r\n");
    EXPECT_TRUE(std::regex_match(text, dump)) << text;
    EXPECT_FALSE(std::filesystem::exists(Home() + "/x"));
}

TEST_F(DiagnosticTimersTest, DumpIsSilentWhileLoggingIsOff) {
    LogSettings(0);
    DiagnosticLog(DiagServiceAlarm, "Test", "settings read");
    const float values[] = {1.0f};
    DumpDataBuffer(values, 1, "Pump");
    EXPECT_FALSE(std::filesystem::exists(LogFile("PumpData.txt")));
}

}  // namespace
