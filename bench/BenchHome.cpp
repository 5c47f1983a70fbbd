/*
 * Sets up a private environment for benchmarks and tears it down again, and reads the log level
 * and a process's memory. The constructor points environment variables at a new folder before it
 * installs the main job; the destructor waits for the local server, then lets Remove clear up even
 * if the wait ran out. The variables belong to the whole process, so homes must follow one
 * another, not overlap.
 */
#include "bench/BenchHome.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "Host/testsupport/MainJobSystem.h"
#include "Platform/ipc/SharedSegment.h"
#include "Platform/process/ProcessState.h"
#include "Platform/rpc/Endpoint.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace bench {

namespace {

constexpr const char* kVariables[] = {"TOLK_HOME",
                                      "TOLK_REGISTRY",
                                      "TOLK_IPC_NAMESPACE",
                                      "TOLK_VIRTUAL_CLOCK",
                                      "TOLK_FAKE_PUMP_CLSID",
                                      "TOLK_FAKE_PUMP_SCRIPT",
                                      "TOLK_FAKE_PUMP_RECORD"};

// How long the end of a benchmark waits for its local server to end.
constexpr auto kServerEndWait = std::chrono::seconds(30);
constexpr auto kServerEndLook = std::chrono::milliseconds(20);

// Each home of this program gets a namespace of its own.
std::atomic<int> g_homes{0};

}  // namespace

BenchHome::BenchHome() {
    std::string folder = (std::filesystem::temp_directory_path() / "tolkbench-XXXXXX").string();
    if (!mkdtemp(folder.data())) throw std::runtime_error("no temporary folder");
    m_home = folder;
    // The x keeps process id and counter apart: the first home of process 4242 gets
    // "tolkbench4242x1_".
    m_namespace = "tolkbench" + std::to_string(getpid()) + "x" + std::to_string(++g_homes) + "_";
    setenv("TOLK_HOME", m_home.c_str(), 1);
    setenv("TOLK_REGISTRY", Path("registry.reg").c_str(), 1);
    setenv("TOLK_IPC_NAMESPACE", m_namespace.c_str(), 1);
    unsetenv("TOLK_VIRTUAL_CLOCK");
    if (!tolk::mainjob::InstallMainJob(BinFolder(), Path("generic-pump-calls.txt"))) {
        // The destructor does not run for a constructor that throws, so the folder and variables
        // are cleared here.
        Remove();
        throw std::runtime_error("the main job does not install");
    }
}

BenchHome::~BenchHome() {
    WaitForLocalServerEnd();
    Remove();
}

bool BenchHome::WaitForLocalServerEnd() const {
    const auto deadline = std::chrono::steady_clock::now() + kServerEndWait;
    while (!tolk::mainjob::LocalServerPrograms(BinFolder()).empty()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(kServerEndLook);
    }
    return true;
}

void BenchHome::Remove() {
    tolk::ResetProcessState();
    // With an error code given, a failed deletion does not throw, which would end the program
    // inside the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_home, ignored);
    tolk::RemoveNamespaceObjects(m_namespace);
    tolk::rpc::RemoveNamespaceEndpoints(m_namespace);
    for (const char* name : kVariables) unsetenv(name);
}

std::string LogConfiguration() {
    const int level = GetRegistryInt(kInstrumentsRegistryKey, "Log", 0);
    // A level stored as 0 also reads as "Log unset".
    return level == 0 ? std::string("Log unset") : tolk::Format("Log=%d", level);
}

double ResidentMegabytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        // For "VmRSS: 51200 kB", atof starts after the six characters, skips the blanks and stops
        // at the unit, giving 50. A process that is gone has no file to read and gives 0.
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

}  // namespace bench
