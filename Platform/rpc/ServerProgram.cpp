/*
 * Keeps a process serving one COM class by counting holds while the serving thread sits in its
 * message loop. The count's fall to zero posts WM_QUIT to the thread recorded when serving began,
 * and SIGTERM reaches that same loop as a readable descriptor. The thread id and the count are
 * process-wide atomics, so a hold can be released on a thread other than the loop's.
 */
#include "Platform/rpc/ServerProgram.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <memory>

#include "Platform/com/ClassObjects.h"
#include "Platform/io/UniqueFd.h"
#include "Platform/rpc/ServerConnection.h"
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

void BlockTermination() {
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &termination, nullptr);
}

bool WatchTermination(std::function<void()> ending) {
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    // Shared so that the handler's copy keeps the descriptor open after this function returns.
    auto signals = std::make_shared<UniqueFd>(::signalfd(-1, &termination, SFD_CLOEXEC));
    if (!*signals) {
        // With no descriptor to read it from, a blocked signal would stay pending unseen.
        pthread_sigmask(SIG_UNBLOCK, &termination, nullptr);
        return false;
    }
    const uint32_t thread = CurrentThreadId();
    WatchThreadFd(thread, signals->Get(), [signals, thread, ending = std::move(ending)] {
        signalfd_siginfo info{};
        if (::read(signals->Get(), &info, sizeof info) != sizeof info) return;
        ServerConnection::EndAll();
        // `ending` runs after the connections have ended but before what
        // their clients held is released (their reads queue that next).
        PostThreadWork(thread, ending);
        const std::shared_ptr<UniqueFd> kept = signals;  // the watch's end ends this handler
        UnwatchThreadFd(thread, kept->Get());
    });
    return true;
}

HRESULT ServeClassUntilReleased(REFCLSID clsid, IClassFactory* factory) {
    // Recorded before the class is registered, because a client can come and go at once and its
    // last release posts to this thread.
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
