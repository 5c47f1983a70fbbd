// tolk-gpib-bus: the simulated IEEE-488 bus of the machine.
//
//   tolk-gpib-bus [--socket PATH] [--device ADDRESS=MODEL]...
//
// Serves the bus at PATH (default $TOLK_GPIB_BUS) until SIGINT or SIGTERM,
// with a device of the named model at each primary address given. Says
// "tolk-gpib-bus: serving PATH" on its output once clients can connect.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Simulators/gpibbus/BusServer.h"
#include "Simulators/gpibbus/GpibBus.h"
#include "Simulators/gpibbus/ScriptedDevice.h"

namespace {

using tolk::sim::BusDevice;

// The device models the bus program can host, by name.
const std::map<std::string, std::function<std::shared_ptr<BusDevice>()>>& Models() {
    static const std::map<std::string, std::function<std::shared_ptr<BusDevice>()>> models = {
        {"echo", [] { return std::make_shared<tolk::sim::ScriptedDevice>(); }},
    };
    return models;
}

int Usage(const char* why) {
    std::fprintf(stderr, "tolk-gpib-bus: %s\n", why);
    std::fprintf(stderr, "usage: tolk-gpib-bus [--socket PATH] [--device ADDRESS=MODEL]...\n");
    std::fprintf(stderr, "models:");
    for (const auto& [name, make] : Models()) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

// "ADDRESS=MODEL" onto the bus; false when it does not name a model at 1..30.
bool AttachDevice(tolk::sim::GpibBus& bus, const std::string& spec) {
    auto equals = spec.find('=');
    if (equals == std::string::npos) return false;
    char* rest = nullptr;
    long primary = std::strtol(spec.c_str(), &rest, 10);
    auto model = Models().find(spec.substr(equals + 1));
    if (rest != spec.c_str() + equals || primary < 1 || primary > 30 || model == Models().end()) {
        return false;
    }
    bus.Attach(static_cast<int>(primary), model->second());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* fromEnvironment = std::getenv("TOLK_GPIB_BUS");
    std::string path = fromEnvironment ? fromEnvironment : "";
    tolk::sim::GpibBus bus;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--socket" && i + 1 < argc) {
            path = argv[++i];
        } else if (arg == "--device" && i + 1 < argc) {
            if (!AttachDevice(bus, argv[++i])) return Usage("bad --device");
        } else {
            return Usage("unknown argument");
        }
    }
    if (path.empty()) return Usage("no socket: give --socket or set TOLK_GPIB_BUS");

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
