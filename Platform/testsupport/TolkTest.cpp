#include "Platform/testsupport/TolkTest.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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
    unsetenv("TOLK_HOME");
    unsetenv("TOLK_REGISTRY");
    unsetenv("TOLK_IPC_NAMESPACE");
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
