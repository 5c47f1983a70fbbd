// tolk-host: a command-line stand-in for the host data system. It creates
// the local server's class ("Halvor.Zolan.1", as a local server) and drives
// the object through the host's instrument interfaces, one command after
// the other (HostCommand.h), printing every answer.
//
//   tolk-host [--progid PROGID] COMMAND...
//
// Exit codes: 0 every call succeeded and no error entry was handed out; 1 a
// call failed (its HRESULT, named and explained, on the error output), the
// class could not be created, or error entries were handed out; 2 a bad
// argument (one line on the error output; every argument is checked before
// the server is reached); 128 + N the signal N (130 Ctrl-C, 143 SIGTERM, 129
// SIGHUP; a run is stopped first).
#include <cstdio>
#include <string>
#include <vector>

#include "Host/HostInterrupt.h"
#include "Host/HostSession.h"
#include "Platform/clock/EnvironmentClock.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/ComInitialize.h"
#include "Platform/com/HResultText.h"

namespace {

constexpr const char* kDefaultProgId = "Halvor.Zolan.1";

void PrintHelp() {
    std::printf(
        "Usage: tolk-host [--progid PROGID] COMMAND...\n"
        "Creates the instrument server PROGID (default %s) as a local server and\n"
        "carries out the commands in order, printing each answer.\n"
        "\n"
        "Commands:\n%s"
        "\n"
        "Exit codes: 0 every call succeeded and no error entry was handed out; 1 a call\n"
        "failed (its HRESULT on the error output), the server could not be created, or\n"
        "error entries were handed out; 2 a bad argument; 130 Ctrl-C, 143 SIGTERM, 129\n"
        "SIGHUP (a run is stopped first).\n",
        kDefaultProgId, tolk::host::CommandHelp().c_str());
}

int BadArgument(const std::string& why) {
    std::fprintf(stderr, "tolk-host: %s (see --help)\n", why.c_str());
    return 2;
}

// An object of the class named `progId`; null, said on the error output,
// when it cannot be created.
CComPtr<IUnknown> CreateServerObject(const std::string& progId) {
    CLSID clsid{};
    CComBSTR name(progId);
    HRESULT hr = CLSIDFromProgID(name, &clsid);
    CComPtr<IUnknown> object;
    if (SUCCEEDED(hr)) {
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(&object));
    }
    if (FAILED(hr)) {
        std::fprintf(stderr, "tolk-host: cannot create %s: %s\n", progId.c_str(),
                     tolk::DescribeHResult(hr).c_str());
    }
    return object;
}

int RunCommands(const std::string& progId, const std::vector<tolk::host::HostCommand>& commands) {
    CComPtr<IUnknown> object = CreateServerObject(progId);
    if (!object) return 1;
    tolk::host::HostSession session(std::move(object), stdout, stderr);
    tolk::host::Outcome outcome = tolk::host::Outcome::Done;
    for (const auto& command : commands) {
        const auto result = session.Execute(command);
        if (result == tolk::host::Outcome::Interrupted) return 128 + tolk::host::RunInterruption();
        if (result == tolk::host::Outcome::BadArgument)
            return BadArgument("bad argument in " + command.name);
        outcome = tolk::host::Worse(outcome, result);
    }
    return outcome == tolk::host::Outcome::Done && !session.SawErrorEntries() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string progId = kDefaultProgId;
    std::vector<tolk::host::HostCommand> commands;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        }
        if (arg == "--progid") {
            if (++i == argc) return BadArgument("--progid needs a value");
            progId = argv[i];
            continue;
        }
        std::string why;
        auto command = tolk::host::ParseCommand(arg, &why);
        if (!command) return BadArgument(why);
        commands.push_back(std::move(*command));
    }
    if (commands.empty()) return BadArgument("no command given");

    tolk::UseClockOfEnvironment();
    tolk::host::InstallInterruptHandler();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int code = RunCommands(progId, commands);
    CoUninitialize();
    return code;
}
