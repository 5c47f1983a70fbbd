/*
 * Reads the command line, serves one instrument model and blocks until a stop signal arrives.
 * States and alarms go into the model while the arguments are parsed, whereas the port and the
 * trace path are only remembered until all arguments have proved good. After that the order
 * matters: signals are blocked, the trace is opened, the port is bound, the model is attached, and
 * only then is the address printed.
 */
#include "Simulators/ethernet/SimulatorProgram.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>

namespace tolk::sim {

namespace {

int BadArgument(const SimulatorProgram& program, const std::string& why) {
    std::fprintf(stderr, "%s: %s (see --help)\n", program.name, why.c_str());
    return 2;
}

// Takes digits only, so a sign or a space gives nullopt. At most five digits keep std::stoul from
// throwing: "65536" is parsed and then refused against 65535, while "00080" gives 80.
std::optional<unsigned> Number(const std::string& text, unsigned highest) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long value = std::stoul(text);
    if (value > highest) return std::nullopt;
    return static_cast<unsigned>(value);
}

void PrintHelp(const SimulatorProgram& program) {
    std::printf(
        "Usage: %s [--port N] [--state N] [--alarm LEVEL:TEXT]... [--trace FILE]\n"
        "Serves a simulated instrument on 127.0.0.1 until SIGINT or SIGTERM.\n%s"
        "\n"
        "Options:\n"
        "  --port N             serves port N (default: a free one)\n"
        "  --state N            starts in state N\n"
        "  --alarm LEVEL:TEXT   queues an alarm (LEVEL 1 error, 2 warning, 3 information)\n"
        "  --trace FILE         appends a line per packet to FILE: time,\n"
        "                       127.0.0.1:PORT/PATH, direction (> uploaded, < answered)\n"
        "                       and the bytes as quoted text, with \\r, \\n, \\t and \\xHH\n"
        "                       for the bytes that are not text, followed by all the\n"
        "                       bytes in hex when there are such bytes\n"
        "\n"
        "Exit codes: 0 stopped, 1 port not bound or trace file not opened, 2 bad argument.\n",
        program.name, program.description);
}

}  // namespace

int RunSimulatorProgram(const SimulatorProgram& program, int argc, char** argv) {
    unsigned port = 0;
    std::string tracePath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches no branch below and is reported as
        // an unknown argument.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            PrintHelp(program);
            return 0;
        } else if (arg == "--port" && hasValue) {
            auto value = Number(argv[++i], 65535);
            if (!value) return BadArgument(program, "--port wants 0 to 65535");
            port = *value;
        } else if (arg == "--state" && hasValue) {
            auto value = Number(argv[++i], 255);
            if (!value || !program.setState(*value))
                return BadArgument(program, "--state " + std::string(argv[i]) + " is no state");
        } else if (arg == "--trace" && hasValue) {
            tracePath = argv[++i];
        } else if (arg == "--alarm" && hasValue) {
            const std::string alarm = argv[++i];
            const size_t colon = alarm.find(':');
            auto level = Number(alarm.substr(0, colon), 3);
            // The missing colon has to be caught here, because npos + 1 wraps to 0 and the whole
            // argument would become the text. Only the first colon splits: "2:Flow: low" gives
            // level 2 and "Flow: low".
            if (colon == std::string::npos || !level || *level == 0)
                return BadArgument(program, "--alarm wants LEVEL:TEXT with LEVEL 1 to 3");
            program.model.PushAlarm(static_cast<int>(*level), alarm.substr(colon + 1));
        } else {
            return BadArgument(program, "unknown argument " + arg);
        }
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads started later inherit this mask, so the signals stay pending for sigwait instead of
    // ending the process by their default action.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::shared_ptr<TransferTrace> trace;
    if (!tracePath.empty()) {
        std::string why;
        trace = TransferTrace::Open(tracePath, &why);
        if (!trace) {
            std::fprintf(stderr, "%s: %s\n", program.name, why.c_str());
            return 1;
        }
    }
    // The optional lets the constructor's exception be caught in the try block while the
    // instrument lives on after it.
    std::optional<EthernetInstrument> instrument;
    try {
        instrument.emplace(static_cast<int>(port));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", program.name, error.what());
        return 1;
    }
    instrument->SetTrace(std::move(trace));
    program.model.Serve(*instrument);
    std::printf("%s: serving %s\n", program.name, instrument->Address().c_str());
    // Output to a pipe is buffered, so without the flush a parent process would wait for this line
    // while sigwait blocks.
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    instrument->Stop();
    return 0;
}

}  // namespace tolk::sim
