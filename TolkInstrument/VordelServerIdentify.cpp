// The host's Identify: the one configuration name the local server acts on
// ("Vordel_1"), a debounce of 7 s for the whole process, the default
// status-detail file for the first instance, and the registration (or the
// borrowing) of the instance before the call goes on with option bit 0 set.
#include <chrono>
#include <mutex>

#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/MethodTimer.h"
#include "TolkInstrument/DefaultStatusDetail.h"
#include "TolkInstrument/VordelServer.h"

namespace {

constexpr int64_t kDebounceSeconds = 7;

int64_t SecondsSince1970() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               tolk::GetClock().WallNow().time_since_epoch())
        .count();
}

// Whether a host Identify now falls within the debounce of the last
// accepted one; otherwise it becomes the last accepted one.
bool WithinDebounce(ServerStatics& statics) {
    const int64_t now = SecondsSince1970();
    if (statics.lastIdentifyTime != 0 && now - statics.lastIdentifyTime < kDebounceSeconds)
        return true;
    statics.lastIdentifyTime = now;
    return false;
}

}  // namespace

HRESULT CVordelServer::Identify(BSTR configurationName, LONG options) {
    MethodTimer timer(TimerName("Identify").c_str(), m_lock, m_instance);
    options |= 1;
    const std::string name = tolk::BstrToUtf8(configurationName);
    if (name != "Vordel_1") return S_OK;
    DiagnosticLog(DiagDebug, kVordelServerCategory, "Identify(%s) - non script", name.c_str());
    m_instance = InstanceNumberOf(name);
    ServerStatics& statics = Statics();
    if (WithinDebounce(statics)) {
        // Within the debounce the object works through the registration that
        // is there, and so uses the instance.
        std::lock_guard guard(statics.statusLock);
        const InstanceEntry* entry = InstanceAt(m_instance);
        if (entry && entry->cookie != 0) UseInstance(m_instance, Attach::Host);
        return S_OK;
    }
    if (m_instance == 0) {
        tolk::NamedMutexHold hold(m_statusFileMutex.get(), kStatusFileLockMs);
        if (hold.Held()) WriteDefaultStatusDetailFile();
    }
    if (!TryEnterCriticalSectionTimed(statics.statusLock, timer.Label(), 10000, 300)) return E_FAIL;
    {
        std::lock_guard guard(statics.statusLock, std::adopt_lock);
        try {
            const InstanceEntry* entry = InstanceAt(m_instance);
            const bool borrowing = entry && entry->cookie != 0;
            const Attached attached =
                AttachInstance(m_instance, Attach::Host,
                               "In Identify, capturing pUnknown=%p, initial refcount=%d");
            if (borrowing && attached == Attached::Borrowed) {
                DiagnosticLog(DiagDebug, kVordelServerCategory,
                              "Identify called on previously identified %s", name.c_str());
                m_borrowed = true;
            } else if (attached == Attached::Registered && statics.resetComms.exchange(false)) {
                DiagnosticLog(DiagDebug, kVordelServerCategory, "CLEARING flag Reset Comms");
            }
        } catch (...) {
            // The lock is left all the same.
        }
    }
    return ForwardIdentify(configurationName, options);
}
