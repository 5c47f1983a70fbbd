// tolk-gpib-bus: the simulated IEEE-488 bus of the machine.
//
//   tolk-gpib-bus [--socket PATH] [--trace FILE] [--device ADDRESS=MODEL[:KEY=VALUE,...]]...
//
// Serves the bus at PATH (default $TOLK_GPIB_BUS) until SIGINT or SIGTERM,
// with a device of the named model at each primary address given, and with
// --trace a line per transfer appended to FILE (TransferTrace.h). Says
// "tolk-gpib-bus: serving PATH" on its output once clients can connect.
// Exit codes: 0 after a stop signal or --help, 1 when the bus cannot be
// served or the trace file not opened, 2 for a bad argument.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "Simulators/gpibbus/BusServer.h"
#include "Simulators/gpibbus/GpibBus.h"
#include "Simulators/gpibbus/ModelTable.h"

namespace {

void PrintHelp() {
    std::printf(
        "Usage: tolk-gpib-bus [--socket PATH] [--trace FILE] [--device DEVICE]...\n"
        "Serves the simulated IEEE-488 bus until SIGINT or SIGTERM.\n"
        "\n"
        "Options:\n"
        "  --socket PATH        serves the bus at PATH (default $TOLK_GPIB_BUS)\n"
        "  --trace FILE         appends a line per write, read and trigger to FILE: time,\n"
        "                       address[.secondary], direction (> to the device, < from\n"
        "                       it, T trigger) and the bytes as quoted text, with \\r, \\n,\n"
        "                       \\t and \\xHH for the bytes that are not text, followed by\n"
        "                       all the bytes in hex when there are such bytes\n"
        "  --device DEVICE      a device on the bus, ADDRESS=MODEL[:KEY=VALUE,...]: one of\n"
        "                       the models below at primary ADDRESS (1..30)\n"
        "\n"
        "Models:\n"
        "  echo                 answers every message with itself\n"
        "  pexin[:pumps=ABC|AB]\n"
        "                       the Pexin module with its pumps (default ABC)\n"
        "  tamber[:head=N,status=N,heater=yes|no]\n"
        "                       the Tamber controller: its head size (default 100), status\n"
        "                       type (default 0) and whether a heater is fitted (yes)\n"
        "  corrin               the Corrin column heater\n"
        "  detector[:name=Sethra|Varrow|Quillon,version=V]\n"
        "                       a UV detector answering \"ID,DET<name>,<version>\" (default\n"
        "                       Varrow, 5) and counting its triggers\n"
        "\n"
        "Exit codes: 0 stopped, 1 the bus or the trace file cannot be had, 2 bad argument.\n");
}

int BadArgument(const std::string& why) {
    std::fprintf(stderr, "tolk-gpib-bus: %s (see --help)\n", why.c_str());
    return 2;
}

// "ADDRESS=MODEL[:KEY=VALUE,...]" onto the bus; false, with the reason, when
// it does not name a model at 1..30 with settings the model takes, or names
// an address that has a device already (`taken` holds those).
bool AttachDevice(tolk::sim::GpibBus& bus, const std::string& text, std::set<int>& taken,
                  std::string* why) {
    auto spec = tolk::sim::ParseDeviceSpec(text, why);
    if (!spec) return false;
    if (!taken.insert(spec->primary).second) {
        *why = "address " + std::to_string(spec->primary) + " has a device already";
        return false;
    }
    auto device = tolk::sim::MakeModel(spec->model, spec->settings, why);
    if (!device) return false;
    bus.Attach(spec->primary, device);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* fromEnvironment = std::getenv("TOLK_GPIB_BUS");
    std::string path = fromEnvironment ? fromEnvironment : "";
    std::string tracePath;
    tolk::sim::GpibBus bus;
    std::set<int> addresses;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string why;
        const bool takesValue = arg == "--socket" || arg == "--trace" || arg == "--device";
        if (takesValue && i + 1 == argc) return BadArgument(arg + " needs a value");
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        } else if (arg == "--socket") {
            path = argv[++i];
        } else if (arg == "--trace") {
            tracePath = argv[++i];
        } else if (arg == "--device") {
            std::string spec = argv[++i];
            if (!AttachDevice(bus, spec, addresses, &why))
                return BadArgument("--device " + spec + ": " + why);
        } else {
            return BadArgument("unknown argument " + arg);
        }
    }
    if (path.empty()) return BadArgument("no socket: give --socket or set TOLK_GPIB_BUS");
    if (!tracePath.empty()) {
        std::string why;
        std::shared_ptr<tolk::sim::TransferTrace> trace =
            tolk::sim::TransferTrace::Open(tracePath, &why);
        if (!trace) {
            std::fprintf(stderr, "tolk-gpib-bus: %s\n", why.c_str());
            return 1;
        }
        bus.SetTrace(std::move(trace));
    }

    // The signals are taken by sigwait below, not by a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    tolk::sim::BusServer server(bus, path);
    std::string reason;
    if (!server.Start(&reason)) {
        std::fprintf(stderr, "tolk-gpib-bus: %s\n", reason.c_str());
        return 1;
    }
    std::printf("tolk-gpib-bus: serving %s\n", path.c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}
