// A second process for tests that need two: a helper program whose output
// the test reads line by line, which ends when the test closes its input or
// kills it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/clock/Clock.h"
#include "Platform/rpc/Activation.h"

namespace tolk::testing {

// What the test reads of a child: its output, or its error output too.
enum class ChildOutput { OutputOnly, WithErrors };

class ChildProcess {
public:
    // Starts `program` with `args`; it inherits the test's environment
    // (TOLK_HOME, TOLK_REGISTRY, TOLK_IPC_NAMESPACE).
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 ChildOutput read = ChildOutput::OutputOnly);
    // Kills the child when it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // The next line of the child's output without its line end; empty at
    // the end of the output.
    std::string ReadLine();
    // The next line into `line`, blank lines too; false at the end of the
    // output.
    bool ReadLine(std::string& line);
    // The same, for a test on the real clock: a child that has not ended its
    // line by `until` (real time) is killed, so that the read ends with
    // false and the test fails (Wait answers 128 + SIGKILL) rather than hang.
    bool ReadLine(std::string& line, std::chrono::steady_clock::time_point until);
    // Sends a line to the child's input.
    void WriteLine(const std::string& line);
    // Closes the child's input: the helpers end when they see that.
    void CloseInput();
    void Kill(int signal = SIGKILL);
    // Waits for the child to end; its exit code, or 128 + the signal that
    // ended it.
    int Wait();
    // The same, for a child that may hang: nothing when it still runs at
    // `deadline` on the suite's clock; -1 when there is no child to wait for.
    std::optional<int> WaitUntil(Clock::TimePoint deadline);

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
};

// How long starting a server program for a creation may take in a test
// (real time): a third of the client's patience, so that a start that
// waits it out fails, while a start on a loaded machine or under the
// sanitizers, which can take seconds, passes.
inline constexpr auto kServerStartBound = rpc::kStartPatience / 3;

// Whether the process `pid` runs (and is not a zombie waiting for its
// reaper): also for a process that is not the test's child, such as a
// server program that activation started.
bool ProcessRunning(pid_t pid);

// Waits up to `patience` (real time) for the process `pid` to end, also
// when it is not the test's child; whether it ended. An event wait (the
// process's pidfd), for tests on the real clock.
bool AwaitProcessEnd(pid_t pid, std::chrono::milliseconds patience);

// The running processes of `program` started in this test's IPC namespace:
// also those another process left detached, which the test ends itself.
std::vector<pid_t> ProgramsOfThisTest(const std::string& program);

// Ends the programs of `program` that this test started detached when it
// goes out of scope, also when the test fails early.
class EndProgramsOfThisTest {
public:
    explicit EndProgramsOfThisTest(std::string program) : m_program(std::move(program)) {}
    ~EndProgramsOfThisTest();
    EndProgramsOfThisTest(const EndProgramsOfThisTest&) = delete;
    EndProgramsOfThisTest& operator=(const EndProgramsOfThisTest&) = delete;

private:
    std::string m_program;
};

}  // namespace tolk::testing
