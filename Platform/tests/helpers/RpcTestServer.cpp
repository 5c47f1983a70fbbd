// The local server of the probe class for the local-server tests, and a
// client of it for the tests that need a second client process:
//   RpcTestServer [-Embedding]   serves CLSID_RpcProbe until its last probe
//                                and its last lock are gone; says
//                                "serving <pid>" once its endpoint is open,
//                                and "report: <line>" for each line that the
//                                local-server layer reports
//   RpcTestServer --client       makes a probe and locks the server, says
//                                "holding <server pid>", and keeps both until
//                                its input ends
// Exit codes: 0 done, 1 the class could not be served or reached, 2 bad
// arguments.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>

#include "Platform/com/ClassObjects.h"
#include "Platform/com/ComInitialize.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/rpc/RpcReport.h"
#include "Platform/tests/helpers/RpcProbe.h"
#include "Platform/thread/MessageQueue.h"
#include "Platform/thread/Thread.h"

namespace {

// Set in Serve before the class is registered, because LetGo posts to this thread and each Probe
// compares against it when it ends.
uint32_t g_mainThread = 0;
// Zero means that no registration is left to revoke.
DWORD g_cookie = 0;
// Probes and locks that keep the server running.
std::atomic<int> g_holds{0};
std::atomic<int> g_liveProbes{0};
// Goes false at the first probe that ends on another thread and is never set back.
std::atomic<bool> g_allEndedOnMain{true};

void Hold() {
    ++g_holds;
}

// Only the step from 1 to 0 posts the quit message, and it names the main thread because the last
// release may come on another one. With one probe and one lock the count is 2, so dropping either
// leaves the server running.
void LetGo() {
    if (--g_holds == 0) tolk::PostThreadMessage(g_mainThread, tolk::WM_QUIT);
}

// Copies by the stored length, so text with embedded nulls survives; a null string stays null.
BSTR Copy(BSTR text) {
    return text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
}

class Probe final : public tolk::ComObject<IRpcProbe> {
public:
    Probe() {
        ++g_liveProbes;
        Hold();
    }
    ~Probe() override {
        // The flag changes before the count falls, and Describe reads the two in the opposite
        // order, so a caller that sees the lower count also sees what this probe did to the flag.
        if (tolk::CurrentThreadId() != g_mainThread) g_allEndedOnMain = false;
        --g_liveProbes;
        LetGo();
    }

    HRESULT Echo(BSTR text, INT number, bool flag, FLOAT value, ULONG count,
                 const ProbeRecord* records, BSTR* textOut, INT* numberOut, bool* flagOut,
                 FLOAT* valueOut, ULONG* countOut, ProbeRecord** recordsOut) override {
        if (textOut) *textOut = Copy(text);
        if (numberOut) *numberOut = number;
        if (flagOut) *flagOut = flag;
        if (valueOut) *valueOut = value;
        if (countOut) *countOut = count;
        if (recordsOut) {
            *recordsOut = nullptr;
            if (count > 0) {
                auto* copies =
                    static_cast<ProbeRecord*>(CoTaskMemAlloc(sizeof(ProbeRecord) * count));
                for (ULONG i = 0; i < count; ++i)
                    copies[i] = {records[i].id, Copy(records[i].name), records[i].value};
                *recordsOut = copies;
            }
        }
        // S_FALSE is a success code, so the outputs that were given are valid even when others
        // were null.
        const bool allPresent =
            textOut && numberOut && flagOut && valueOut && countOut && recordsOut;
        return allPresent ? S_OK : S_FALSE;
    }

    HRESULT Describe(INT* processId, INT* liveProbes, bool* endedOnMainThread) override {
        if (!processId || !liveProbes || !endedOnMainThread) return E_POINTER;
        *processId = static_cast<INT>(::getpid());
        *liveProbes = g_liveProbes;
        *endedOnMainThread = g_allEndedOnMain;
        return S_OK;
    }

    // The cookie is zeroed as it is taken, so Serve does not revoke again after its loop. Probes
    // and locks already held are untouched and keep the server running.
    HRESULT Revoke() override { return CoRevokeClassObject(std::exchange(g_cookie, 0)); }
};

class ProbeFactory final : public tolk::ComObject<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        return tolk::CreateComObject<Probe>(iid, object);
    }
    // Locks share one counter with the probes, so each TRUE needs its own FALSE before the server
    // can end.
    HRESULT LockServer(BOOL lock) override {
        if (lock) {
            Hold();
        } else {
            LetGo();
        }
        return S_OK;
    }
};

int Serve() {
    // Installed first, so that lines reported during registration are printed too.
    tolk::rpc::SetRpcReporter(
        [](const std::string& line) { std::cout << "report: " << line << std::endl; });
    tolk::ServeLocalClasses();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    g_mainThread = tolk::CurrentThreadId();
    CComPtr<IClassFactory> factory(new ProbeFactory);
    HRESULT hr = CoRegisterClassObject(CLSID_RpcProbe, factory, CLSCTX_LOCAL_SERVER,
                                       REGCLS_MULTIPLEUSE, &g_cookie);
    if (FAILED(hr)) {
        std::fprintf(stderr, "RpcTestServer: cannot serve the probe class: 0x%08X\n",
                     static_cast<unsigned>(hr));
        return 1;
    }
    std::cout << "serving " << ::getpid() << std::endl;
    // Blocks until LetGo posts WM_QUIT. The count starts at 0 and only a fall to 0 posts, so a
    // server that has had no client yet keeps waiting.
    tolk::RunMessageLoop();
    if (g_cookie) CoRevokeClassObject(g_cookie);
    CoUninitialize();
    return 0;
}

int HoldAProbe() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CComPtr<IClassFactory> factory;
    CComPtr<IRpcProbe> probe;
    INT processId = 0;
    INT live = 0;
    bool ended = false;
    if (FAILED(CoGetClassObject(CLSID_RpcProbe, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory))) ||
        FAILED(factory->LockServer(TRUE)) ||
        FAILED(factory->CreateInstance(nullptr, IID_IRpcProbe, reinterpret_cast<void**>(&probe))) ||
        FAILED(probe->Describe(&processId, &live, &ended))) {
        std::fprintf(stderr, "RpcTestServer: cannot reach the probe server\n");
        return 1;
    }
    std::cout << "holding " << processId << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    // The probe still holds the server here, so with no other client the count goes from 2 to 1;
    // the release of the probe on return takes it to 0.
    factory->LockServer(FALSE);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc > 2 ||
        (argc == 2 && first != "-Embedding" && first != "--client" && first != "--help")) {
        std::fprintf(stderr, "RpcTestServer: unknown argument (try --help)\n");
        return 2;
    }
    if (first == "--help") {
        std::printf("usage: %s [-Embedding | --client | --help]\n", argv[0]);
        return 0;
    }
    // No argument and -Embedding, the switch COM gives to a server it starts, both serve.
    return first == "--client" ? HoldAProbe() : Serve();
}
