/*
 * Turns the wait for an instrument's named mutex into one the caller can abandon, by cutting it
 * into slices and asking between them.
 */
#include "TolkRemote/InstrumentMutex.h"

#include "Platform/ipc/NamedMutex.h"
#include "TolkCommon/connections/EthernetProtocol.h"

namespace {
// A wait for the mutex looks at its give-up condition this often.
constexpr uint32_t kWaitSliceMs = 1000;
}  // namespace

InstrumentMutex::InstrumentMutex() = default;
// Defined here, where NamedMutex is complete, as the unique_ptr member needs that to delete it.
InstrumentMutex::~InstrumentMutex() = default;

bool InstrumentMutex::Create(const std::string& address) {
    m_name = ethernet::EthernetMutexName(address);
    m_mutex = ethernet::OpenEthernetMutex(address);
    return m_mutex != nullptr;
}

bool InstrumentMutex::Lock(const std::function<bool()>& giveUp) {
    if (!m_mutex) return false;
    for (;;) {
        switch (m_mutex->Wait(giveUp ? kWaitSliceMs : tolk::kInfinite)) {
            case tolk::WaitResult::Obtained:
                return true;
            case tolk::WaitResult::TimedOut:
                // Asked only after a slice has run out, so a free mutex is obtained even if the
                // condition already holds.
                if (giveUp()) return false;
                break;
            case tolk::WaitResult::Failed:
                return false;
        }
    }
}

bool InstrumentMutex::Unlock() {
    return m_mutex && m_mutex->Release();
}
