// tolk-fake-generic-pump: the fake instrument server of a generic pump as a
// local-server program (see FakeGenericPump.h).
//
//   tolk-fake-generic-pump [-Embedding] [--script FILE] [--record FILE] [--clsid {GUID}]
//
// Started by activation it gets only "-Embedding": the script, the record
// file and the class then come from TOLK_FAKE_PUMP_SCRIPT,
// TOLK_FAKE_PUMP_RECORD and TOLK_FAKE_PUMP_CLSID (the options win). Without
// a script it answers the defaults of an empty one; without a record file it
// keeps the record to itself; without a class it serves CLSID_FakeGenericPump.
// It serves until its last object and its last lock are gone. The script's
// exit-on ends the program (exit code 3) when that operation is called, once
// the call is recorded; hang-on leaves that call without an answer until the
// program is killed.
//
// Exit codes: 0 served and done, 1 the class could not be served, 2 bad
// arguments or a bad script, 3 ended by exit-on.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/com/ComInitialize.h"
#include "Platform/rpc/ServerProgram.h"
#include "Simulators/genericpump/FakeGenericPump.h"

namespace {

constexpr const char* kUsage =
    "usage: tolk-fake-generic-pump [-Embedding] [--script FILE] [--record FILE] [--clsid {GUID}]\n"
    "Serves the fake generic-pump server to local-server clients until its last object\n"
    "and lock are gone. Without options it takes TOLK_FAKE_PUMP_SCRIPT,\n"
    "TOLK_FAKE_PUMP_RECORD and TOLK_FAKE_PUMP_CLSID.\n"
    "Exit codes: 0 done, 1 the class could not be served, 2 bad arguments or script,\n"
    "3 ended by the script's exit-on.\n";

struct Options {
    std::string script;
    std::string record;
    std::string clsid;
};

std::string FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// False with a one-line error for an argument it does not know.
bool ReadOptions(int argc, char** argv, Options& options, std::string& error) {
    options = {FromEnvironment("TOLK_FAKE_PUMP_SCRIPT"), FromEnvironment("TOLK_FAKE_PUMP_RECORD"),
               FromEnvironment("TOLK_FAKE_PUMP_CLSID")};
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        std::string* value = argument == "--script"   ? &options.script
                             : argument == "--record" ? &options.record
                             : argument == "--clsid"  ? &options.clsid
                                                      : nullptr;
        if (argument == "-Embedding" || argument == "/Embedding") continue;
        if (!value) {
            error = "unknown argument '" + argument + "'";
            return false;
        }
        if (++i == argc) {
            error = argument + " needs a value";
            return false;
        }
        *value = argv[i];
    }
    return true;
}

// Counts the server locks beside the objects (which hold the program
// themselves) that keep the program serving.
class ServingFactory final : public tolk::ComObject<IClassFactory> {
public:
    explicit ServingFactory(CComPtr<IClassFactory> inner) : m_inner(std::move(inner)) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        return m_inner->CreateInstance(outer, iid, object);
    }
    HRESULT LockServer(BOOL lock) override {
        lock ? tolk::rpc::HoldServerProgram() : tolk::rpc::ReleaseServerProgram();
        return S_OK;
    }

private:
    CComPtr<IClassFactory> m_inner;
};

int Serve(const Options& options) {
    tolk::sim::GenericPumpScript script;
    std::string error;
    if (!options.script.empty() &&
        !tolk::sim::LoadGenericPumpScript(options.script, script, error)) {
        std::fprintf(stderr, "tolk-fake-generic-pump: %s\n", error.c_str());
        return 2;
    }
    CLSID clsid = tolk::sim::CLSID_FakeGenericPump;
    if (!options.clsid.empty() && !tolk::GuidFromString(options.clsid, clsid)) {
        std::fprintf(stderr, "tolk-fake-generic-pump: bad class identifier '%s'\n",
                     options.clsid.c_str());
        return 2;
    }

    tolk::ServeLocalClasses();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    auto server = std::make_shared<tolk::sim::GenericPumpServer>(std::move(script), options.record);
    server->onCall = [server = server.get()](const std::string& operation) {
        if (operation == server->script.exitOn) ::_exit(3);
        if (operation == server->script.hangOn)
            for (;;) ::pause();
    };
    server->onCreate = tolk::rpc::HoldServerProgram;
    server->onDestroy = tolk::rpc::ReleaseServerProgram;
    CComPtr<IClassFactory> factory(new ServingFactory(tolk::sim::MakeGenericPumpFactory(server)));
    const HRESULT hr = tolk::rpc::ServeClassUntilReleased(clsid, factory);
    CoUninitialize();
    if (FAILED(hr)) {
        std::fprintf(stderr, "tolk-fake-generic-pump: cannot serve the class: 0x%08X\n",
                     static_cast<unsigned>(hr));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Options options;
    std::string error;
    if (!ReadOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tolk-fake-generic-pump: %s (try --help)\n", error.c_str());
        return 2;
    }
    return Serve(options);
}
