/*
 * Turns the command line into one action and carries it out between entering and leaving COM. When
 * serving, the main thread registers the class object and then dispatches messages until the run
 * flag in the shared statics clears, which the module's shutdown monitor or the termination
 * handler brings about.
 */
#include "TolkInstrument/LocalServer.h"

#include "Platform/clock/Clock.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ComInitialize.h"
#include "Platform/rpc/ServerProgram.h"
#include "Platform/text/Format.h"
#include "Platform/thread/MessageQueue.h"
#include "Platform/thread/Thread.h"
#include "TolkInstrument/ExeModule.h"
#include "TolkInstrument/ServerStatics.h"
#include "TolkInstrument/VordelServerClass.h"
#include "TolkInstrument/VordelServerFactory.h"

namespace {

constexpr uint32_t kEndPauseMs = 1000;

void Serve() {
    // Must come before the class is registered: once a lock is held StartShutdownMonitor starts no
    // thread, and then nothing would watch for the last Unlock.
    ExeModule().StartShutdownMonitor();
    CComPtr<IClassFactory> factory(new CVordelServerFactory);
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_VordelServer, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                          &cookie);
    tolk::rpc::WatchTermination([] { ExeModule().EndOnTermination(); });
    RunServerLoop();
    // The cookie stays 0 when registration failed, and then there is nothing to revoke.
    if (cookie != 0) CoRevokeClassObject(cookie);
    tolk::GetClock().SleepMs(kEndPauseMs);
}

}  // namespace

CommandLineScan ScanCommandLine(const std::string& commandLine) {
    CommandLineScan scan;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        if (commandLine[i] != '-' && commandLine[i] != '/') continue;
        const std::string rest = commandLine.substr(i + 1);
        if (tolk::EqualsNoCase(rest, "UnregServer")) {
            scan.action = CommandLineScan::Unregister;
            return scan;
        }
        if (tolk::EqualsNoCase(rest, "RegServer")) {
            scan.action = CommandLineScan::Register;
            return scan;
        }
        // A switch that does not end the line gets here, even "RegServer x". Every dash counts as
        // a start, so "--foo" is passed over twice, as "-foo" and as "foo". In "-Embedding
        // /regserver" the first is dropped silently and the second then matches.
        const std::string word = rest.substr(0, rest.find(' '));
        if (!word.empty() && !tolk::EqualsNoCase(word, "Embedding"))
            scan.passedOver.push_back(word);
    }
    return scan;
}

HRESULT RunLocalServer(const CommandLineScan& scan, const std::string& programPath) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Has to run on the thread that later runs the loop, because the quit message is posted to the
    // thread recorded here.
    ExeModule().Init();
    HRESULT result = S_OK;
    switch (scan.action) {
        case CommandLineScan::Register:
            result = tolk::RegisterClassServer(VordelServerRegistration(programPath));
            break;
        case CommandLineScan::Unregister:
            result = tolk::UnregisterClassServer(VordelServerRegistration(programPath));
            break;
        case CommandLineScan::Serve:
            Serve();
            break;
    }
    // Joins a monitor that is still running before COM is left; after a mere registration there is
    // none to join.
    ExeModule().Term();
    CoUninitialize();
    return result;
}

void RunServerLoop() {
    Statics().loopThread = tolk::CurrentThreadId();
    // The flag is tested again after each message or wait. WM_QUIT gets no special handling here:
    // it can wake the wait, but only the cleared flag ends the loop.
    while (Statics().running) {
        tolk::ThreadMessage message;
        if (tolk::PeekMessage(message))
            tolk::DispatchMessage(message);
        else
            tolk::WaitMessage();
    }
}
