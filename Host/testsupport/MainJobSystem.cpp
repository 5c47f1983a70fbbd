/*
 * Builds the simulated system in a fixed order: the two network instruments are served first, then
 * the bus gets its devices from a text file, and last the registry text is imported with the
 * instruments' actual ports filled in. Any failure on the way throws, so a constructed object is
 * complete. Installing programs and setting the activation variables is a separate step that
 * changes this process's environment, and the search for server programs relies on that
 * environment being inherited.
 */
#include "Host/testsupport/MainJobSystem.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Platform/process/ProcessList.h"
#include "Platform/registry/RegistryImport.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Simulators/gpibbus/ModelTable.h"

namespace tolk::mainjob {

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty, since an empty text is found at every position and the loop
// would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string DataFile(const std::string& name) {
    return std::string(TOLK_SOURCE_DIR) + "/scripts/mainjob/" + name;
}

namespace {

// Runs `program` with `args` to its end; false, with its output on stderr,
// when it fails.
bool RunToEnd(const std::string& program, const std::vector<std::string>& args) {
    testing::ChildProcess child(program, args);
    std::string output;
    // The output is read to its end before the wait, so the child cannot hang on output nobody
    // takes.
    for (std::string line; child.ReadLine(line);) output += line + "\n";
    const int code = child.Wait();
    if (code != 0)
        std::fprintf(stderr, "%s failed (%d):\n%s", program.c_str(), code, output.c_str());
    return code == 0;
}

}  // namespace

// The steps run in order and stop at the first failure; the variables are set only when both
// programs succeeded.
bool InstallMainJob(const std::string& binFolder, const std::string& callRecord) {
    if (!RunToEnd("/bin/bash", {std::string(TOLK_SOURCE_DIR) + "/scripts/install.sh", binFolder}) ||
        !RunToEnd(binFolder + "/tolk-fake-generic-pump",
                  {"-RegServer", "--clsid", MainJobSystem::kGenericPumpClass})) {
        return false;
    }
    // Programs started from now on inherit these variables; the 1 replaces a value already set.
    setenv("TOLK_FAKE_PUMP_CLSID", MainJobSystem::kGenericPumpClass, 1);
    setenv("TOLK_FAKE_PUMP_SCRIPT", DataFile("generic-pump.script").c_str(), 1);
    setenv("TOLK_FAKE_PUMP_RECORD", callRecord.c_str(), 1);
    return true;
}

std::vector<pid_t> LocalServerPrograms(const std::string& binFolder) {
    const std::string program = binFolder + "/TolkInstrument";
    const char* ipc = std::getenv("TOLK_IPC_NAMESPACE");
    const std::string variable = std::string("TOLK_IPC_NAMESPACE=") + (ipc ? ipc : "");
    std::vector<pid_t> pids;
    for (const auto& process : ListProcesses()) {
        if (process.executable != program) continue;
        // The entries are separated by NUL bytes, hence the delimiter below. A process that has
        // ended since the listing, or whose environment cannot be read, yields no entries and is
        // left out.
        std::ifstream in("/proc/" + std::to_string(process.pid) + "/environ", std::ios::binary);
        for (std::string entry; std::getline(in, entry, '\0');) {
            // The whole entry is compared, so namespace "a" does not match a program in "ab".
            if (entry == variable) pids.push_back(process.pid);
        }
    }
    return pids;
}

MainJobSystem::MainJobSystem() {
    // Served before the configuration is built, because the ports are read from the instruments
    // further down.
    m_ixtalModel.Serve(m_ixtal);
    m_rivokModel.Serve(m_rivok);

    std::istringstream devices(ReadWhole(DataFile("bus-devices.txt")));
    for (std::string line; std::getline(devices, line);) {
        if (line.empty() || line.front() == '#') continue;
        std::string why;
        const auto spec = sim::ParseDeviceSpec(line, &why);
        // A line that does not parse, an unknown model and a model that is not a ScriptedDevice
        // all end as null and are refused alike.
        auto device = spec ? std::dynamic_pointer_cast<sim::ScriptedDevice>(
                                 sim::MakeModel(spec->model, spec->settings, &why))
                           : nullptr;
        if (!device) throw std::runtime_error("bus device " + line + ": " + why);
        m_bus.Bus().Attach(spec->primary, device);
        // The same object that is on the bus is kept here, so BusDevice shows a test what the bus
        // traffic did to it.
        m_devices.emplace_back(spec->primary, device);
    }

    std::string configuration = ReadWhole(DataFile("system.reg"));
    // If the instrument listens on port 5000, each "@IXTAL_PORT@" in the text becomes "5000".
    ReplaceAll(configuration, "@IXTAL_PORT@", std::to_string(m_ixtal.Port()));
    ReplaceAll(configuration, "@RIVOK_PORT@", std::to_string(m_rivok.Port()));
    std::string why;
    if (ImportRegistryText(configuration, &why) != RegistryStatus::Ok)
        throw std::runtime_error("system.reg does not import: " + why);
}

// Members are destroyed in reverse order of declaration, so the instruments go before the models
// they serve.
MainJobSystem::~MainJobSystem() = default;

sim::ScriptedDevice& MainJobSystem::BusDevice(int primary) {
    for (auto& [address, device] : m_devices) {
        if (address == primary) return *device;
    }
    throw std::out_of_range("no bus device at " + std::to_string(primary));
}

}  // namespace tolk::mainjob
