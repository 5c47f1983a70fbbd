// The fixture of the end-to-end tests: the install step on the build's
// programs, the main job's system (scripts/mainjob) on instruments simulated
// in this process, and the host stand-in driving the local server program.
// The host, the local server and the generic pump's server are real
// processes, each acting on its own periods (the host's polls, the server's
// status thread, the instruments' replies), so the tests run on the real
// clock: they wait for the programs' output and their ends, each wait
// bounded, and never for a fixed time.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BuildTreePaths.h"
#include "Host/testsupport/MainJobSystem.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk::testing {

using tolk::mainjob::DataFile;
using tolk::mainjob::MainJobSystem;
using Lines = std::vector<std::string>;

constexpr int kPexin = 5, kFennick = 6, kTamber = 7, kCorrin = 8, kDetector = 9;

inline size_t Count(const Lines& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

inline size_t CountContaining(const Lines& lines, const std::string& part) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
        return line.find(part) != std::string::npos;
    }));
}

// Every one of the host's lines, one to a line, for a failure's trace
// (GoogleTest prints only the first 32 elements of a container).
inline std::string Transcript(const Lines& lines) {
    std::string text = "the host's lines:\n";
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The largest run time, in minutes, of the status details among `lines`.
inline double LongestRunTime(const Lines& lines) {
    const std::string tag = "<RunTime>";
    double longest = 0;
    for (const std::string& line : lines) {
        const size_t at = line.find(tag);
        if (at != std::string::npos)
            longest = std::max(longest, std::strtod(line.c_str() + at + tag.size(), nullptr));
    }
    return longest;
}

// Real-time bounds of the waits for the programs, far beyond what they take
// on a loaded machine: the host's own patience with a run (its run time, up
// to 30 s for the start and 60 s for the end) lies within kHostPatience.
constexpr auto kHostPatience = std::chrono::seconds(100);
constexpr auto kServerEndPatience = std::chrono::seconds(30);

class EndToEndTest : public tolk::testing::TolkTest {
protected:
    EndToEndTest() : TolkTest(tolk::testing::TestClock::Real) {}

    void SetUp() override {
        TolkTest::SetUp();
        ASSERT_TRUE(
            tolk::mainjob::InstallMainJob(TOLK_BIN_FOLDER, HomePath("generic-pump-calls.txt")));
        m_system = std::make_unique<MainJobSystem>();
    }
    void TearDown() override {
        m_system.reset();
        TolkTest::TearDown();
    }

    // The host stand-in with `commands` run to its end (killed, and the test
    // failed, if it has not ended within kHostPatience). Its output lines,
    // which must hold a line that starts with `lastAnswer` (the answer to
    // its last call) and show every "await" reached; its exit code in *code. `onLine`, when given,
    // sees each line as it comes.
    Lines RunHost(const Lines& commands, const std::string& lastAnswer, int* code,
                  const std::function<void(const std::string&)>& onLine = {}) {
        tolk::testing::ChildProcess host(TOLK_HOST_PROGRAM, commands);
        const auto until = std::chrono::steady_clock::now() + kHostPatience;
        Lines lines;
        for (std::string line; host.ReadLine(line, until);) {
            lines.push_back(line);
            if (onLine) onLine(line);
        }
        *code = host.Wait();
        const auto awaits =
            std::count_if(commands.begin(), commands.end(),
                          [](const std::string& c) { return c.rfind("await:", 0) == 0; });
        EXPECT_EQ(CountContaining(lines, "await: 0x00000000 "), static_cast<size_t>(awaits))
            << "a state the host awaited did not come";
        EXPECT_TRUE(
            std::any_of(lines.begin(), lines.end(),
                        [&](const std::string& line) { return line.rfind(lastAnswer, 0) == 0; }))
            << "the host never answered " << lastAnswer << " (exit code " << *code << ")";
        return lines;
    }

    // Waits up to kServerEndPatience for the end of the server program `pid`.
    void AwaitEnd(pid_t pid) {
        EXPECT_TRUE(tolk::testing::AwaitProcessEnd(pid, kServerEndPatience))
            << "server program " << pid << " still runs";
    }

    // The run as the main job starts it: Identify, then the whole run of
    // the main job's method (or of `method`).
    static Lines MainJobCommands(const std::string& method = DataFile("method.xml")) {
        return {"Identify:Vordel_1", "run:" + method + ",0.2"};
    }

    template <class Model>
    Model& Device(int primary) {
        return dynamic_cast<Model&>(m_system->BusDevice(primary));
    }

    std::unique_ptr<MainJobSystem> m_system;
};

}  // namespace tolk::testing
