// The fixture of the end-to-end tests: the install step on the build's
// programs, the main job's system (scripts/mainjob) on instruments simulated
// in this process, and the host stand-in driving the local server program.
// The host, the local server and the generic pump's server are real
// processes on the test's virtual clock.
#pragma once

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Host/testsupport/MainJobSystem.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk::testing {

using tolk::mainjob::DataFile;
using tolk::mainjob::MainJobSystem;
using Lines = std::vector<std::string>;

// The main job's bus addresses (bus-devices.txt).
constexpr int kPexin = 5, kFennick = 6, kTamber = 7, kCorrin = 8, kDetector = 9;

inline size_t Count(const Lines& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

inline size_t CountContaining(const Lines& lines, const std::string& part) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
        return line.find(part) != std::string::npos;
    }));
}

class EndToEndTest : public TolkTest {
protected:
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

    // The host stand-in with `commands`, the first of them "Identify" (the
    // first Identify starts the generic pump's server, whose start must not
    // race virtual time): virtual time moves once that has answered, until
    // the host's output line that starts with `lastAnswer` (the answer to
    // its last timed call); the rest of its output and its end come in real
    // time, since a process's end (a sanitizer build's exit checks) leaves
    // no deadline to move to. Its output lines; its exit code in *code.
    Lines RunHost(const Lines& commands, const std::string& lastAnswer, int* code) {
        tolk::testing::ChildProcess host(TOLK_HOST_PROGRAM, commands);
        Lines lines{host.ReadLine()};
        WhileTimeMoves([&] {
            for (std::string line; lines.back().rfind(lastAnswer, 0) != 0 && host.ReadLine(line);)
                lines.push_back(line);
            return 0;
        });
        for (std::string line; host.ReadLine(line);) lines.push_back(line);
        *code = host.Wait();
        return lines;
    }

    // Waits for the end of the server program `pid`: in virtual time while
    // it goes through its last steps, then up to 30 s of real time for the
    // process's own end.
    void AwaitEnd(pid_t pid) {
        const auto gone = [pid] { return !tolk::testing::ProcessRunning(pid); };
        Clock().AdvanceUntil(gone, std::chrono::minutes(10));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!gone() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(gone()) << "server program " << pid << " still runs";
    }

    // The run as the main job starts it: Identify, then at once the whole
    // run of `method` (the main job's by default) with its SetupMethod.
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
