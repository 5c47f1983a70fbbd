#include "Platform/rpc/ServerProgram.h"

#include <atomic>

#include "Platform/com/ClassObjects.h"
#include "Platform/thread/MessageQueue.h"
#include "Platform/thread/Thread.h"

namespace tolk::rpc {
namespace {

std::atomic<uint32_t> g_loopThread{0};
std::atomic<int> g_holds{0};

}  // namespace

void HoldServerProgram() {
    ++g_holds;
}

void ReleaseServerProgram() {
    if (--g_holds == 0) PostThreadMessage(g_loopThread, WM_QUIT);
}

HRESULT ServeClassUntilReleased(REFCLSID clsid, IClassFactory* factory) {
    g_loopThread = CurrentThreadId();
    DWORD cookie = 0;
    const HRESULT hr =
        CoRegisterClassObject(clsid, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    if (FAILED(hr)) return hr;
    RunMessageLoop();
    CoRevokeClassObject(cookie);
    return S_OK;
}

}  // namespace tolk::rpc
