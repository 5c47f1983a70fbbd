/*
 * Builds and removes the isolated surroundings of a test. The constructor saves the environment,
 * makes a temporary home, points the TOLK_ variables at it and, unless the test asks for real
 * time, installs a virtual clock; the destructor takes these down again, the environment last. The
 * advance helpers move the virtual clock until a condition holds, and those that watch another
 * process add a guard of real time.
 */
#include "Platform/testsupport/TolkTest.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "Platform/ipc/SharedSegment.h"
#include "Platform/paths/Paths.h"
#include "Platform/process/ProcessState.h"
#include "Platform/rpc/Endpoint.h"
#include "Platform/testsupport/ChildProcess.h"

namespace tolk::testing {

namespace {

// Together with the pid this gives each fixture its own namespace, such as tolktest812_0_ and then
// tolktest812_1_ in one process.
std::atomic<int> g_testCounter{0};

std::map<std::string, std::string> Environment() {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return variables;
}

// Puts the environment back as `before` had it.
void RestoreEnvironment(const std::map<std::string, std::string>& before) {
    // Environment() returns a copy, so removing variables does not disturb the loop.
    for (const auto& [name, value] : Environment()) {
        if (!before.count(name)) unsetenv(name.c_str());
    }
    for (const auto& [name, value] : before) setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace

// The isolation starts in the constructor, before the members of a derived
// fixture are made, so that none of them reads the user's registry or joins
// the machine's named objects; it ends after they are gone.
TolkTest::TolkTest(TestClock clock) : m_environment(Environment()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tolktest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary home: " + tmpl);
    // mkdtemp has replaced the X's in place, so tmpl now holds the real folder name.
    m_home = tmpl;
    std::string ipc = "tolktest" + std::to_string(getpid()) + "_" +
                      std::to_string(g_testCounter.fetch_add(1)) + "_";
    setenv("TOLK_HOME", m_home.c_str(), 1);
    setenv("TOLK_REGISTRY", HomePath("registry.reg").c_str(), 1);
    setenv("TOLK_IPC_NAMESPACE", ipc.c_str(), 1);
    if (clock == TestClock::Real) {
        // The variable may have been inherited from whoever started the test.
        unsetenv("TOLK_VIRTUAL_CLOCK");
        return;
    }
    // Programs the test starts join its virtual time (UseClockOfEnvironment).
    setenv("TOLK_VIRTUAL_CLOCK", "namespace", 1);
    m_clock = std::make_unique<VirtualClock>(VirtualClock::Sharing::Namespace);
    m_installedClock = std::make_unique<ScopedClock>(*m_clock);
}

VirtualClock& TolkTest::Clock() {
    if (!m_clock) throw std::logic_error("this test runs on the real clock");
    return *m_clock;
}

TolkTest::~TolkTest() {
    ResetProcessState();
    // The installed clock was built on *m_clock, so it has to go first.
    m_installedClock.reset();
    std::error_code ignored;
    // The error_code form reports a failed removal without throwing out of the destructor.
    std::filesystem::remove_all(m_home, ignored);
    // Named objects that killed helper processes, or objects this process
    // keeps for its life, left behind.
    RemoveNamespaceObjects(IpcNamespace());
    // Both removals come before the environment is restored, while TOLK_IPC_NAMESPACE still holds
    // this test's value.
    rpc::RemoveNamespaceEndpoints(IpcNamespace());
    // Variables the test set or changed go as well.
    RestoreEnvironment(m_environment);
}

void TolkTest::AdvanceUntil(const std::function<bool()>& done, tolk::Clock::Duration limit) {
    // A failed ASSERT_TRUE leaves only this function; the caller goes on with the failure
    // recorded.
    ASSERT_TRUE(Clock().AdvanceUntil(done, limit)) << "the awaited thread never finished";
}

bool TolkTest::AdvanceUntilOtherProcess(const std::function<bool()>& done,
                                        tolk::Clock::Duration step) {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < guard) Clock().AdvanceUntil(done, step);
    return done();
}

void TolkTest::AdvanceUntilEnded(pid_t pid) {
    constexpr auto kPatience = std::chrono::seconds(30);
    constexpr auto kStep = std::chrono::seconds(2);
    constexpr auto kExitPatience = std::chrono::seconds(5);
    const auto ended = [&] { return !ProcessRunning(pid); };
    const auto guard = std::chrono::steady_clock::now() + kPatience;
    while (!ended() && std::chrono::steady_clock::now() < guard) {
        if (Clock().AdvanceUntil(ended, kStep)) return;
        // The guard is checked only between rounds, so the last round can overrun the 30 seconds
        // by this wait of up to five.
        if (AwaitProcessEnd(pid, kExitPatience)) return;
    }
    EXPECT_TRUE(ended()) << "program " << pid << " still runs";
}

std::string TolkTest::HomePath(const std::string& relative) const {
    return m_home + "/" + relative;
}

void TolkTest::WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string TolkTest::ReadFile(const std::string& path) {
    // A file that cannot be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace tolk::testing
