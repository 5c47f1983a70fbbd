// The fixture every test of the suite derives from: a temporary TOLK_HOME
// with its own registry file, a private IPC namespace and a virtual clock
// (or, for a test whose processes must keep pace with one another, the
// real clock: TestClock::Real).
// Nothing a test does reaches the user's real data or named objects, and
// nothing stays for the next test: once the fixture's members are gone the
// environment is put back and the process-wide state of the libraries is
// forgotten (ResetProcessState).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>

#include "Platform/clock/VirtualClock.h"

namespace tolk::testing {

// The clock a test runs on. Virtual: the fixture's virtual clock, which the
// programs the test starts join. Real: the system clock in the test and in
// its programs, for tests whose processes act on their own periods and
// must keep pace with one another; such a test waits for events with a
// bound of real time, never for a fixed time.
enum class TestClock { Virtual, Real };

class TolkTest : public ::testing::Test {
protected:
    explicit TolkTest(TestClock clock = TestClock::Virtual);
    ~TolkTest() override;

    // The temporary home of this test; removed afterwards.
    const std::string& Home() const { return m_home; }
    // Path of a file below the temporary home.
    std::string HomePath(const std::string& relative) const;
    // The virtual clock of this test, which the processes the test starts
    // may join (VirtualClock::Sharing::Namespace). Not for a test on the
    // real clock (std::logic_error), nor are the helpers that move it.
    VirtualClock& Clock();
    // Moves the virtual clock from one pending deadline to the next until
    // `done` holds, for a test whose other thread waits on the clock; fails
    // the test when `done` still does not hold after `limit` of virtual time.
    void AdvanceUntil(const std::function<bool()>& done,
                      tolk::Clock::Duration limit = std::chrono::hours(1));
    // Moves the virtual clock in steps of at most `step` until `done` holds,
    // for a test whose other process joins the clock once it has started: a
    // guard of real time (10 s; a start takes well under a second unless the
    // machine is busy) bounds the wait. Whether `done` held.
    bool AdvanceUntilOtherProcess(const std::function<bool()>& done,
                                  tolk::Clock::Duration step = std::chrono::seconds(2));
    // Moves the virtual clock until the program `pid` has ended, and fails
    // the test if it still runs after 30 s of real time. A program's last
    // steps may wait on the clock; its exit itself waits on nothing the
    // clock sees and, under the sanitizers (a leak check), can take seconds
    // of real time: once time has gone a step without a deadline of the
    // program, the end is awaited in real time before time moves on.
    void AdvanceUntilEnded(pid_t pid);
    // Runs `call` on another thread while virtual time moves, until it
    // returns; its result. For calls that wait on the clock.
    template <typename Call>
    auto WhileTimeMoves(Call call) {
        auto running = std::async(std::launch::async, call);
        AdvanceUntil(
            [&] { return running.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return running.get();
    }

    // Text file helpers for fixtures and assertions.
    static void WriteFile(const std::string& path, const std::string& text);
    static std::string ReadFile(const std::string& path);

private:
    std::map<std::string, std::string> m_environment;  // as the test found it
    std::string m_home;
    std::unique_ptr<VirtualClock> m_clock;
    std::unique_ptr<ScopedClock> m_installedClock;
};

}  // namespace tolk::testing
