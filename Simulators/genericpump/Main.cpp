// tolk-fake-generic-pump: the fake instrument server of a generic pump as a
// local-server program (see FakeGenericPump.h).
//
//   tolk-fake-generic-pump [-Embedding] [--script FILE] [--record FILE] [--clsid {GUID}]
//   tolk-fake-generic-pump -RegServer [--clsid {GUID}]
//
// Started by activation it gets only "-Embedding": the script, the record
// file and the class then come from TOLK_FAKE_PUMP_SCRIPT,
// TOLK_FAKE_PUMP_RECORD and TOLK_FAKE_PUMP_CLSID (the options win). Without
// a script it answers the defaults of an empty one; without a record file it
// keeps the record to itself; without a class it serves CLSID_FakeGenericPump.
// It serves until its last object and its last lock are gone. The script's
// exit-on ends the program (exit code 3) when that operation is called, once
// the call is recorded; hang-on leaves that call without an answer until the
// program is killed. With -RegServer it registers itself as the local
// server of the class and ends.
//
// Exit codes: 0 served and done (or registered), 1 the class could not be
// served (or registered), 2 bad arguments, a bad script or a record file that
// cannot be written, 3 ended by exit-on.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/com/ClassRegistration.h"
#include "Platform/com/ComInitialize.h"
#include "Platform/com/HResultText.h"
#include "Platform/rpc/ServerProgram.h"
#include "Simulators/genericpump/FakeGenericPump.h"

namespace {

constexpr const char* kUsage =
    "Usage: tolk-fake-generic-pump [-Embedding] [--script FILE] [--record FILE] [--clsid {GUID}]\n"
    "  or:  tolk-fake-generic-pump -RegServer [--clsid {GUID}]\n"
    "Serves the fake generic-pump server to local-server clients until its last object\n"
    "and lock are gone. Without options it takes TOLK_FAKE_PUMP_SCRIPT,\n"
    "TOLK_FAKE_PUMP_RECORD and TOLK_FAKE_PUMP_CLSID. -RegServer registers the program\n"
    "as the local server of the class.\n"
    "\n"
    "Exit codes: 0 done, 1 the class could not be served or registered, 2 bad arguments,\n"
    "script or record file (one that cannot be written), 3 ended by the script's exit-on.\n";

struct Options {
    bool registerServer = false;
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
    options = {false, FromEnvironment("TOLK_FAKE_PUMP_SCRIPT"),
               FromEnvironment("TOLK_FAKE_PUMP_RECORD"), FromEnvironment("TOLK_FAKE_PUMP_CLSID")};
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        std::string* value = argument == "--script"   ? &options.script
                             : argument == "--record" ? &options.record
                             : argument == "--clsid"  ? &options.clsid
                                                      : nullptr;
        if (argument == "-Embedding" || argument == "/Embedding") continue;
        if (argument == "-RegServer" || argument == "/RegServer") {
            options.registerServer = true;
            continue;
        }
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

// The program's own path, as its class registration names it.
std::string OwnPath() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

// Whether the record file can be made (it is emptied; errno says why not).
bool CanWrite(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

int Register(REFCLSID clsid) {
    tolk::ClassRegistration registration;
    registration.clsid = clsid;
    registration.description = "Fake generic pump";
    registration.localServer = OwnPath();
    const HRESULT hr = tolk::RegisterClassServer(registration);
    if (SUCCEEDED(hr)) return 0;
    std::fprintf(stderr, "tolk-fake-generic-pump: cannot register the class: %s\n",
                 tolk::DescribeHResult(hr).c_str());
    return 1;
}

int Serve(const Options& options) {
    CLSID clsid = tolk::sim::CLSID_FakeGenericPump;
    if (!options.clsid.empty() && !tolk::GuidFromString(options.clsid, clsid)) {
        std::fprintf(stderr, "tolk-fake-generic-pump: bad class identifier '%s'\n",
                     options.clsid.c_str());
        return 2;
    }
    if (options.registerServer) return Register(clsid);
    tolk::sim::GenericPumpScript script;
    std::string error;
    if (!options.script.empty() &&
        !tolk::sim::LoadGenericPumpScript(options.script, script, error)) {
        std::fprintf(stderr, "tolk-fake-generic-pump: %s\n", error.c_str());
        return 2;
    }
    if (!options.record.empty() && !CanWrite(options.record)) {
        std::fprintf(stderr, "tolk-fake-generic-pump: cannot write the record file %s: %s\n",
                     options.record.c_str(), std::strerror(errno));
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
        std::fprintf(stderr, "tolk-fake-generic-pump: cannot serve the class: %s\n",
                     tolk::DescribeHResult(hr).c_str());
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
