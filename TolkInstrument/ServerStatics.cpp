/*
 * Builds up and tears down the state that the server objects of the process share.
 * InitializeStatics fills the instance slots first and starts the status thread last, so the
 * thread meets a finished table; ReleaseStatics stops and joins the thread before it empties the
 * slots. An atomic exchange of the initialized flag lets one caller through in each direction.
 */
#include "TolkInstrument/ServerStatics.h"

#include <algorithm>
#include <filesystem>

#include "Platform/clock/Clock.h"
#include "Platform/paths/Paths.h"
#include "Platform/process/ProcessState.h"
#include "Platform/text/Format.h"
#include "Platform/thread/MessageQueue.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/DiagnosticTimers.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkXML/RegistryConfiguration.h"

namespace {

std::unique_ptr<ServerStatics> g_statics = std::make_unique<ServerStatics>();

// A test meets a process whose statics were never used: nothing may run on
// them any more when this is called.
const tolk::ProcessStateReset g_reset([] { g_statics = std::make_unique<ServerStatics>(); });

// Without a folder the bare file name would be taken relative to the current directory, so an
// empty path ends it. The error code overload keeps a file that can't be removed from throwing.
void DeleteStatusDetailFile() {
    std::string folder;
    GetXMLPath(folder);
    if (folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(tolk::JoinPath(folder, kStatusFileName), ignored);
}

}  // namespace

ServerStatics& Statics() {
    return *g_statics;
}

InstanceEntry* InstanceAt(int instance) {
    return instance >= 0 && instance < kInstanceSlots ? &Statics().instances[instance] : nullptr;
}

void InitializeStatics() {
    ServerStatics& statics = Statics();
    if (statics.initialized.exchange(true)) return;
    DiagnosticLog(DiagDebug, kVordelServerCategory, "InitializeStatics");
    // A MultiPumps of 7 is taken as 4 and one of -2 as 0, so the total can't run past the slots.
    const int total = std::clamp(ReadMultiPumps(), 0, kInstanceSlots);
    statics.pollIntervalMs = static_cast<uint32_t>(
        GetRegistryInt(std::string(kInstrumentsRegistryKey) + "\\Zolan", "PollDelayMsec", 1600));
    SetInstrumentModelID("Zolan");
    DeleteStatusDetailFile();

    statics.connectionTable = ConnectionData{};
    CConnectionServer::SetConnectionDataPtr(&statics.connectionTable);
    for (int i = 0; i < kInstanceSlots; ++i) {
        InstanceEntry& entry = statics.instances[i];
        std::lock_guard guard(statics.statusLock);
        entry.ready = false;
        entry.cookie = 0;
        entry.users = 0;
        // Slots from the total upwards lose their ready flag, cookie and users but get no
        // document. Slot 0 is named Vordel_1.
        if (i >= total) continue;
        entry.cachedStatusDetail.Empty();
        entry.cachedState = INSTR_UNKNOWN;
        entry.cachedHasErrors = false;
        entry.statusDocument =
            std::make_unique<ZolanXmlStatusDetail>(tolk::Format("Vordel_%d", i + 1).c_str());
    }
    statics.instanceTotal = total;

    statics.statusThread = std::make_unique<tolk::Thread>();
    if (statics.statusThread->Start(StatusThreadProc))
        statics.statusThread->SetPriority(tolk::ThreadPriority::Highest);
}

void ReleaseStatics() {
    ServerStatics& statics = Statics();
    // The flag falls before the event is set, so the woken status thread finds it cleared and
    // leaves its loop.
    statics.running = false;
    statics.stopping.Set();
    if (const uint32_t loop = statics.loopThread) tolk::PostThreadMessage(loop, tolk::WM_NULL);
    if (!statics.initialized.exchange(false)) return;
    const int total = statics.instanceTotal.exchange(0);
    DiagnosticLog(DiagDebug, kVordelServerCategory, "ReleaseStatics");
    if (statics.statusThread) {
        // Waits for a poll in progress, which needs the status lock to store its answer: a caller
        // holding that lock would deadlock here.
        statics.statusThread->Join(tolk::kInfinite);
        statics.statusThread.reset();
    }
    for (int i = 0; i < total; ++i) {
        InstanceEntry& entry = statics.instances[i];
        {
            std::lock_guard guard(statics.statusLock);
            entry.cachedStatusDetail.Empty();
        }
        entry.statusDocument.reset();
    }
}

// Counts the sleep asked for, not the time elapsed, and tries once more after the last sleep: with
// limit 10000 and step 300 it gives up after 34 sleeps, at 10200. A step of 0 would never reach a
// limit.
bool TryEnterCriticalSectionTimed(tolk::RecursiveMutex& section, const std::string& name,
                                  uint32_t limitMs, uint32_t stepMs) {
    uint32_t slept = 0;
    while (section.Wait(0) != tolk::WaitResult::Obtained) {
        if (limitMs != 0 && slept >= limitMs) {
            if (!name.empty()) PerformanceLog("CriticalSection", "TIMEOUT on %s", name.c_str());
            return false;
        }
        tolk::GetClock().SleepMs(stepMs);
        slept += stepMs;
    }
    return true;
}
