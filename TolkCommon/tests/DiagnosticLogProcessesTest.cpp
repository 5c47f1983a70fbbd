#include <algorithm>
#include <map>
#include <regex>

#include "BuildTreePaths.h"
#include "LogFixture.h"
#include "Platform/testsupport/ChildProcess.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/LogData.h"
#include "TolkCommon/services/ModelAndRootFolder.h"

namespace {

using tolk::testing::ChildProcess;
using DiagnosticLogProcessesTest = LogFixture;

// A process that finds the block in use goes on with its line numbers
// instead of starting again at 1.
TEST_F(DiagnosticLogProcessesTest, NumberingGoesOnInTheNextProcess) {
    LogSettings(1);
    GetDiagnosticLevel();  // holds the block while the other process logs
    {
        ChildProcess child(CommonTestChild_PATH, {"log", "3", "child"});
        ASSERT_EQ(child.ReadLine(), "ready");
        child.WriteLine("go");
        ASSERT_EQ(child.ReadLine(), "done");
        child.CloseInput();
        EXPECT_EQ(child.Wait(), 0);
    }
    SetInstrumentModelID("Zolan");
    DiagnosticLog(DiagError, "Test", "parent");
    const auto lines = Lines(LogText("log.txt"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].substr(0, 6), "000003");
    EXPECT_EQ(lines[3].substr(0, 6), "000004");
}

// Two processes logging at once into one folder, with trims on the way:
// every line stays whole, numbers rise along the file and never repeat, and
// each process's lines keep their order. The size is checked before every
// 25th line only, so the file ends at most 25 lines above the limit: those
// written after a check that found it within.
TEST_F(DiagnosticLogProcessesTest, TwoProcessesLogAtOnce) {
    const uint32_t maxKB = 8;
    const size_t linesBetweenChecks = 25;
    LogSettings(1, maxKB, 4);
    GetDiagnosticLevel();
    const int count = 400;
    ChildProcess first(CommonTestChild_PATH, {"log", std::to_string(count), "A"});
    ChildProcess second(CommonTestChild_PATH, {"log", std::to_string(count), "B"});
    ASSERT_EQ(first.ReadLine(), "ready");
    ASSERT_EQ(second.ReadLine(), "ready");
    first.WriteLine("go");
    second.WriteLine("go");
    ASSERT_EQ(first.ReadLine(), "done");
    ASSERT_EQ(second.ReadLine(), "done");
    first.CloseInput();
    second.CloseInput();
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);

    const std::regex whole(
        R"((\d{6}) .+ Zolan \[(Test|Diag)\] 01 ((A|B) line (\d+)|Trimming file to LogMinKB))");
    const std::string text = LogText("log.txt");
    const auto lines = Lines(text);
    ASSERT_GT(lines.size(), 20u);
    size_t longest = 0;
    for (const auto& line : lines) longest = std::max(longest, line.size() + 1);
    EXPECT_LE(text.size(), maxKB * 1024 + linesBetweenChecks * longest);
    long lastNumber = 0;
    std::map<std::string, long> lastOf;
    for (const auto& line : lines) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, whole)) << line;
        const long number = std::stol(parts[1]);
        EXPECT_GT(number, lastNumber) << line;
        lastNumber = number;
        if (parts[4].matched) {
            const long index = std::stol(parts[5]);
            if (lastOf.count(parts[4])) {
                EXPECT_GT(index, lastOf[parts[4]]) << line;
            }
            lastOf[parts[4]] = index;
        }
    }
    // Every number was used; the trims keep the newest lines only, so the
    // file ends with the last line of the process that finished last.
    EXPECT_GE(lastNumber, 2 * count);
    EXPECT_EQ(std::stol(std::regex_replace(lines.back(), std::regex(".* line "), "")), count - 1);
}

// A process that ended while its trim waited for the log's lock used to let
// the trim run on after the log's attributes were gone (a read of a
// destroyed object). The trim now ends before them: it finishes its work and
// the process ends cleanly.
TEST_F(DiagnosticLogProcessesTest, ChildEndsDuringItsTrim) {
    LogSettings(1, 8, 4);
    std::string text;
    for (int i = 0; text.size() < 20 * 1024; ++i) text += "old line " + std::to_string(i) + "\n";
    WriteFile(LogFile("log.txt"), text);
    ASSERT_TRUE(LogData::PrepareLogData());
    ChildProcess child(CommonTestChild_PATH, {"trim-at-exit"});
    ASSERT_EQ(child.ReadLine(), "ready");
    ASSERT_TRUE(LogData::m_pLogData->Lock(0));  // the trim waits for it
    child.WriteLine("go");
    EXPECT_EQ(child.ReadLine(), "exiting");
    LogData::m_pLogData->Unlock(0);
    EXPECT_EQ(child.Wait(), 0);
    const std::string trimmed = LogText("log.txt");
    EXPECT_LE(trimmed.size(), 4u * 1024);
    EXPECT_EQ(trimmed.substr(0, 9), "old line ");
    EXPECT_EQ(trimmed.back(), '\n');
}

}  // namespace
