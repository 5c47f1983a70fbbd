#include "IxtalDiagnostics/core/PumpMutex.h"

#include "Platform/ipc/NamedMutex.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/connections/EthernetProtocol.h"

namespace ixtal {

namespace {

// A wait for the mutex looks at its give-up condition this often.
constexpr uint32_t kWaitSliceMs = 1000;

void FailedAssert() {
    tolk::ShowMessageBox("Failed assert!!!", "", tolk::MessageBoxIcon::Default);
}

}  // namespace

CNamedMutex::CNamedMutex() = default;
CNamedMutex::~CNamedMutex() = default;

bool CNamedMutex::Create(const std::string& address) {
    m_name = ethernet::EthernetMutexName(address);
    m_mutex = ethernet::OpenEthernetMutex(address);
    if (!m_mutex) FailedAssert();
    return m_mutex != nullptr;
}

bool CNamedMutex::Lock(const std::function<bool()>& giveUp) {
    if (!m_mutex) {
        FailedAssert();
        return false;
    }
    for (;;) {
        switch (m_mutex->Wait(giveUp ? kWaitSliceMs : tolk::kInfinite)) {
            case tolk::WaitResult::Obtained:
                return true;
            case tolk::WaitResult::TimedOut:
                if (giveUp()) return false;
                break;
            case tolk::WaitResult::Failed:
                FailedAssert();
                return false;
        }
    }
}

void CNamedMutex::Unlock() {
    if (!m_mutex || !m_mutex->Release()) FailedAssert();
}

}  // namespace ixtal
