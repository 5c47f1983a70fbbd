// The IVordelServer test server (see VordelTestServer.h).
//   VordelTestServer [-Embedding]
// Exit codes: 0 done, 1 the class could not be served, 2 bad arguments.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "Platform/com/ClassFactory.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ComInitialize.h"
#include "Platform/com/ComObject.h"
#include "Platform/rpc/ServerProgram.h"
#include "TolkCommon/instrument/ScriptingInterfaces.h"
#include "TolkCommon/tests/helpers/VordelTestServer.h"

namespace {

// Each object counts towards the program's lifetime from construction to destruction, so the hold
// and the release below must stay paired: a missing release would keep the process running, an
// extra one could end it under a client.
class TestVordelServer final : public tolk::ComObject<tolk::TableDispatch<IVordelServer>> {
public:
    TestVordelServer() { tolk::rpc::HoldServerProgram(); }
    ~TestVordelServer() override { tolk::rpc::ReleaseServerProgram(); }

    HRESULT get_statusDetail(BSTR* statusDetail) override {
        if (!statusDetail) return E_POINTER;
        *statusDetail = m_identified ? tolk::BstrFromUtf8(*m_identified) : nullptr;
        return S_OK;
    }
    HRESULT startRivokDiagnostics() override { return S_OK; }
    HRESULT startIxtalDiagnostics(LONG m) override {
        return m >= 0 && m <= 3 ? S_OK : E_INVALIDARG;
    }
    HRESULT getInactivitySeconds(LONG* seconds) override {
        if (!seconds) return E_POINTER;
        *seconds = kInactivitySeconds;
        return S_OK;
    }
    HRESULT identify(BSTR name, LONG options) override {
        // Each call replaces the text before it: a name of Drevin_1 with options 5 leaves
        // "Drevin_1 5" for get_statusDetail.
        m_identified = (name ? tolk::BstrToUtf8(name) : "(null)") + " " + std::to_string(options);
        return S_OK;
    }

private:
    std::optional<std::string> m_identified;
};

class Factory final : public tolk::ComObject<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        return tolk::CreateComObject<TestVordelServer>(iid, object);
    }
    HRESULT LockServer(BOOL lock) override {
        // A lock uses the same hold as an object, so it keeps the program up even with no object
        // alive; clients must balance the two calls.
        lock ? tolk::rpc::HoldServerProgram() : tolk::rpc::ReleaseServerProgram();
        return S_OK;
    }
};

int Serve() {
    tolk::ServeLocalClasses();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const char* home = std::getenv("TOLK_HOME");
    // Written before the class is served, so a client that reaches the server can already read the
    // id. The temporary stream closes at the end of this statement, which flushes the file.
    std::ofstream(std::string(home ? home : ".") + "/vordel-test-server.pid") << ::getpid() << '\n';
    CComPtr<IClassFactory> factory(new Factory);
    // Blocks until the last hold is gone, or returns a failure if the class can't be served.
    const HRESULT hr = tolk::rpc::ServeClassUntilReleased(CLSID_VordelTestServer, factory);
    CoUninitialize();
    if (FAILED(hr)) {
        std::fprintf(stderr, "VordelTestServer: cannot serve the class: 0x%08X\n",
                     static_cast<unsigned>(hr));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--help") {
        std::printf("usage: %s [-Embedding | --help]\n", argv[0]);
        return 0;
    }
    // COM passes -Embedding when it launches a local server; starting without arguments serves
    // just the same.
    if (argc > 2 || (argc == 2 && first != "-Embedding")) {
        std::fprintf(stderr, "VordelTestServer: unknown argument (try --help)\n");
        return 2;
    }
    return Serve();
}
