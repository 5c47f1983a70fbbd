#include "Platform/testsupport/TolkTest.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Platform/paths/Paths.h"

namespace tolk::testing {

namespace {
std::atomic<int> g_testCounter{0};
}

void TolkTest::SetUp() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tolktest-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    m_home = tmpl;
    std::string ipc = "tolktest" + std::to_string(getpid()) + "_" +
                      std::to_string(g_testCounter.fetch_add(1)) + "_";
    setenv("TOLK_HOME", m_home.c_str(), 1);
    setenv("TOLK_REGISTRY", HomePath("registry.reg").c_str(), 1);
    setenv("TOLK_IPC_NAMESPACE", ipc.c_str(), 1);
    m_installedClock = std::make_unique<ScopedClock>(m_clock);
}

void TolkTest::TearDown() {
    m_installedClock.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_home, ignored);
    // Named objects that killed helper processes left behind.
    const std::string ipc = IpcNamespace();
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
        if (!ipc.empty() && entry.path().filename().string().find("." + ipc) != std::string::npos) {
            std::filesystem::remove(entry.path(), ignored);
        }
    }
    unsetenv("TOLK_HOME");
    unsetenv("TOLK_REGISTRY");
    unsetenv("TOLK_IPC_NAMESPACE");
}

void TolkTest::AdvanceUntil(const std::function<bool()>& done, tolk::Clock::Duration limit) {
    const tolk::Clock::Duration step = std::chrono::milliseconds(1);
    for (tolk::Clock::Duration moved{}; !done(); moved += step) {
        ASSERT_LT(moved, limit) << "the awaited thread never finished";
        m_clock.Advance(step);
        std::this_thread::yield();
    }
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
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace tolk::testing
