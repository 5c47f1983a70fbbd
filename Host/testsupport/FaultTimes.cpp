/*
 * Starts the host program and reads its output line by line, treating chosen lines as signals: the
 * first clean RUNNING answer puts in the fault, the first status with errors sends the interrupt,
 * the first Stop answer after that closes the measurement. Each stage is guarded by the optional
 * time the stage before it set, so a line that comes out of turn is only recorded. The table of
 * faults supplies the paired inject and heal steps that this loop calls.
 */
#include "Host/testsupport/FaultTimes.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

#include "Platform/testsupport/ChildProcess.h"

namespace tolk::mainjob {
namespace {

using Steady = std::chrono::steady_clock;

constexpr const char* kFirstRunning = "GetStatus: 0x00000000 RUNNING errors no";

// Both conditions must hold: a GetStatus that returned another code does not count, even if its
// line says "errors yes".
bool IsStatusWithErrors(const std::string& line) {
    return line.rfind("GetStatus: 0x00000000 ", 0) == 0 &&
           line.find(" errors yes") != std::string::npos;
}

// Counts over the pump's whole command list, so a caller wanting the stops of one period takes the
// difference of two counts.
size_t IxtalStops(MainJobSystem& system) {
    const std::vector<int> commands = system.IxtalPump().Commands();
    return static_cast<size_t>(
        std::count(commands.begin(), commands.end(), sim::InstrumentModel::kStop));
}

}  // namespace

// The steps capture nothing and get the system as an argument, so the one static table serves any
// number of systems.
const std::vector<FaultCase>& HostFaultCases() {
    using Fault = sim::InstrumentModel::Fault;
    static const std::vector<FaultCase> cases{
        {"bus program killed", [](MainJobSystem& s) { s.StopBus(); }, [](MainJobSystem&) {}, true},
        {"bus program stopped", [](MainJobSystem& s) { s.PauseBus(); },
         [](MainJobSystem& s) { s.ResumeBus(); }, true},
        {"Ixtal killed", [](MainJobSystem& s) { s.IxtalInstrument().Stop(); },
         [](MainJobSystem&) {}, false},
        {"Ixtal silent", [](MainJobSystem& s) { s.IxtalPump().SetFault(Fault::Stall); },
         [](MainJobSystem& s) {
             // Cleared first, so that what is released next meets a model without the fault.
             s.IxtalPump().SetFault(Fault::None);
             s.IxtalInstrument().ReleaseStalls();
         },
         false},
        {"Ixtal trickling", [](MainJobSystem& s) { s.IxtalPump().SetFault(Fault::Trickle); },
         [](MainJobSystem& s) {
             s.IxtalPump().SetFault(Fault::None);
             s.IxtalInstrument().ReleaseStalls();
         },
         false},
    };
    return cases;
}

FaultTimes TimeFault(MainJobSystem& system, const FaultCase& fault, const std::string& hostProgram,
                     const std::string& methodPath, std::chrono::seconds patience) {
    FaultTimes times;
    tolk::testing::ChildProcess host(hostProgram,
                                     {"Identify:Vordel_1", "await:IDLE", "run:" + methodPath});
    const auto until = Steady::now() + patience;
    std::optional<Steady::time_point> faultAt;
    std::optional<Steady::time_point> interruptAt;
    size_t stopsBefore = 0;
    bool healed = false;
    for (std::string line; host.ReadLine(line, until);) {
        const auto now = Steady::now();
        times.lines.push_back(line);
        if (!faultAt && line == kFirstRunning) {
            fault.inject(system);
            // Read after the injection returned, so the time the injection itself took is not
            // counted.
            faultAt = Steady::now();
        } else if (faultAt && !interruptAt && IsStatusWithErrors(line)) {
            times.toErrors = now - *faultAt;
            // Counted before the signal goes out; counted later, a quick Stop could fall into the
            // baseline and be lost from ixtalStops.
            stopsBefore = IxtalStops(system);
            host.Kill(SIGINT);
            interruptAt = Steady::now();
        } else if (interruptAt && !times.toStop && line.rfind("Stop: ", 0) == 0) {
            times.toStop = now - *interruptAt;
            times.ixtalStops = IxtalStops(system) - stopsBefore;
            fault.heal(system);
            healed = true;
        }
    }
    // Reached without a Stop answer, perhaps without any fault put in, so each heal must also suit
    // a healthy system.
    if (!healed) fault.heal(system);
    // Past the deadline the host may still be running, and the wait below would then last as long
    // as it does.
    if (host.Started() && Steady::now() >= until) host.Kill();
    times.exitCode = host.Wait();
    return times;
}

// Only the first match is replaced, and `minutes` goes in unchecked: "0.5" gives
// <RunTime>0.5</RunTime>. A missing method.xml reads as empty text and so returns false too,
// before `path` is opened.
bool WriteMethodWithRunTime(const std::string& path, const char* minutes) {
    std::ifstream in(DataFile("method.xml"));
    std::stringstream text;
    text << in.rdbuf();
    std::string method = text.str();
    const std::string given = "<RunTime>0.20</RunTime>";
    const size_t at = method.find(given);
    if (at == std::string::npos) return false;
    method.replace(at, given.size(), std::string("<RunTime>") + minutes + "</RunTime>");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << method;
    return static_cast<bool>(out);
}

}  // namespace tolk::mainjob
