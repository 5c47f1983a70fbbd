/*
 * Sends one Identify option bit to the pump-system class once per configuration, through a fresh
 * in-process object each time. Resetting is guarded by a flag, while suspending and resuming go
 * straight through.
 */
#include "TolkEditMgr/config/CommunicationBits.h"

#include "Platform/com/Bstr.h"
#include "Platform/com/CComPtr.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"
#include "TolkCommon/instrument/HostInterfaces.h"
#include "TolkEditMgr/config/SystemConfigRecord.h"

void PassOptionBit(LONG bit) {
    CLSID clsid{};
    // An unknown ProgID makes the loop condition false from the start, so no object is created.
    const bool registered = CLSIDFromProgID(kPumpSystemProgId, &clsid) == S_OK;
    for (int system = 0; system < kSystemCount && registered; ++system) {
        CComPtr<IInstrument> instrument;
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IInstrument,
                                    reinterpret_cast<void**>(&instrument))) ||
            !instrument) {
            continue;
        }
        BSTR name = tolk::BstrFromUtf8(SystemConfigurationName(system));
        instrument->Identify(name, bit);
        // The caller owns the BSTR passed in, so it is freed here after the call.
        SysFreeString(name);
    }
}

void CommunicationBits::ResetCommunications() {
    if (m_resetDone) return;
    PassOptionBit(kIdentifyResetComms);
    m_resetDone = true;
}

void CommunicationBits::SuspendCommunications(bool suspend) {
    PassOptionBit(suspend ? kIdentifySuspendComms : kIdentifyResumeComms);
}
