/*
 * Carries each client call to the module controller that is current and hands results back as
 * records in task memory. InitializeInstrument builds a controller in the slot of its address and
 * makes it current, while SetPump only moves between slots. Calls that need a module go through
 * Current, so without a controller they add an error text and still answer S_OK. The object keeps
 * a single method for all its modules: SetSeparationMethod replaces it, ChangeFlow alters part of
 * it, and both download calls send it to whichever module is current.
 */
#include "Pexin/PumpLuskControlServer.h"

#include <atomic>
#include <string>

#include "Pexin/ServerState.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/text/Utf.h"

namespace {

// Atomic because objects in different apartments may be made and released at the same time.
std::atomic<int> g_objects{0};

// A new zeroed record in task memory; null when memory is short.
template <class Record>
Record* NewRecord() {
    // Task memory, since the record passes to the COM client, which frees it.
    auto* record = static_cast<Record*>(CoTaskMemAlloc(sizeof(Record)));
    // CoTaskMemAlloc leaves the bytes undefined, and callers rely on zeros when no module answers.
    if (record != nullptr) *record = Record{};
    return record;
}

}  // namespace

PumpLuskControlServer::PumpLuskControlServer() {
    ++g_objects;
}

PumpLuskControlServer::~PumpLuskControlServer() {
    --g_objects;
}

int PumpLuskControlServer::Objects() {
    return g_objects;
}

bool PumpLuskControlServer::ValidAddress(int address) {
    if (address >= 0 && address < kSlots) return true;
    // The temporary holds the shared lock until the end of the statement, so the text is added
    // under it and the lock is free before the return.
    SharedServerState()->errors.AddErrorPrintf("Invalid IEEE-488 address %d", address);
    return false;
}

PexinController* PumpLuskControlServer::Current() {
    if (m_current == nullptr) SharedServerState()->errors.AddError("No module initialised");
    return m_current;
}

HRESULT PumpLuskControlServer::InitializeInstrument(INT Ieee488AddressPump) {
    // Clears the texts of the whole process, other objects' included, before the address check, so
    // that the text for an invalid address survives.
    SharedServerState()->errors.Reset();
    if (!ValidAddress(Ieee488AddressPump)) return S_OK;
    auto& slot = m_controllers[static_cast<size_t>(Ieee488AddressPump)];
    slot.reset();  // the earlier controller gives its device back first
    slot = std::make_unique<PexinController>(Ieee488AddressPump);
    // A borrowed pointer: the slot owns the controller, so refilling the slot must also set
    // m_current anew.
    m_current = slot.get();
    m_address = Ieee488AddressPump;
    m_current->Initialise();
    return S_OK;
}

HRESULT PumpLuskControlServer::GetInstrumentConfiguration(PumpLuskConfiguration** configuration) {
    if (configuration == nullptr) return E_POINTER;
    *configuration = NewRecord<PumpLuskConfiguration>();
    // Asked for even when the allocation failed, so that a missing controller is reported in
    // either case.
    PexinController* controller = Current();
    if (controller == nullptr || *configuration == nullptr) return S_OK;
    std::string version;
    bool present[3] = {};
    if (!controller->Configuration(&version, &present[0], &present[1], &present[2])) return S_OK;
    tolk::CopyText((*configuration)->versionStr, version.c_str());
    (*configuration)->hasAPump = present[0] ? 1 : 0;
    (*configuration)->hasBPump = present[1] ? 1 : 0;
    (*configuration)->hasCPump = present[2] ? 1 : 0;
    return S_OK;
}

HRESULT PumpLuskControlServer::SetSeparationMethod(PumpLuskInstrumentMethod* method) {
    if (method == nullptr) {
        SharedServerState()->errors.AddError("No separation method given");
        return S_OK;
    }
    // Only stored here; the module hears of it at the next GoToInitialConditions or ChangeFlow.
    m_method = *method;
    return S_OK;
}

HRESULT PumpLuskControlServer::GoToInitialConditions() {
    // The 1 arms the download, so an idle module may then be shown as waiting for its trigger;
    // ChangeFlow passes 0.
    if (PexinController* controller = Current()) controller->Download(m_method, 1);
    return S_OK;
}

HRESULT PumpLuskControlServer::ChangeFlow(FLOAT flowRateuLMin, FLOAT percentA, FLOAT percentB) {
    // The kept method changes even without a current controller, so a later GoToInitialConditions
    // sends these values.
    m_method.systemFlowRateMlMin = flowRateuLMin;
    m_method.percentA = percentA;
    m_method.percentB = percentB;
    if (PexinController* controller = Current()) controller->Download(m_method, 0);
    return S_OK;
}

HRESULT PumpLuskControlServer::ConditionColumn(FLOAT, LONG) {
    return S_OK;
}

HRESULT PumpLuskControlServer::Equilibrate(FLOAT) {
    return S_OK;
}

HRESULT PumpLuskControlServer::ReadStatus(PumpLuskStatus** Status) {
    if (Status == nullptr) return E_POINTER;
    *Status = NewRecord<PumpLuskStatus>();
    PexinController* controller = Current();
    if (*Status == nullptr) return S_OK;
    // Without a controller the poll is skipped and the zeroed record still gets haveErrors, set by
    // the text that Current has just added.
    if (controller != nullptr && !controller->Poll(*Status, m_method.triggerType)) {
        // A module that does not answer leaves the record all zero; S_FALSE
        // tells a caller that looks that nothing was read, so that it takes
        // the record for a failed read and not for an idle pump.
        **Status = PumpLuskStatus{};
        return S_FALSE;
    }
    (*Status)->haveErrors = SharedServerState()->errors.IsErrorAvailable();
    return S_OK;
}

HRESULT PumpLuskControlServer::ReadAllErrors(LONG resetErrors, INT* numErrors, char*** errors) {
    if (numErrors == nullptr || errors == nullptr) return E_POINTER;
    // The texts belong to the process, so a client may also receive, and with resetErrors remove,
    // those caused by other objects.
    SharedServerState()->errors.MakeComObject(resetErrors, errors, numErrors);
    return S_OK;
}

HRESULT PumpLuskControlServer::Trigger(LONG triggerAll) {
    if (PexinController* controller = Current()) controller->Trigger(triggerAll != 0);
    return S_OK;
}

HRESULT PumpLuskControlServer::StopFlow() {
    if (PexinController* controller = Current()) controller->QuickStop();
    return S_OK;
}

HRESULT PumpLuskControlServer::SetPump(INT Ieee488AddressPump) {
    if (!ValidAddress(Ieee488AddressPump)) return S_OK;
    m_address = Ieee488AddressPump;
    // Null for a slot never filled, while an invalid address has returned above and leaves the
    // earlier controller current.
    m_current = m_controllers[static_cast<size_t>(Ieee488AddressPump)].get();
    return S_OK;
}

template <>
const tolk::DispatchTable<IPumpLuskControlServer>& tolk::DispatchTableOf<IPumpLuskControlServer>() {
    using I = IPumpLuskControlServer;
    // Late-bound clients may hold these numbers, so each must stay with its method.
    static const DispatchTable<I> table{
        DispatchEntry<&I::InitializeInstrument>(1, u"InitializeInstrument"),
        DispatchEntry<&I::GetInstrumentConfiguration>(2, u"GetInstrumentConfiguration"),
        DispatchEntry<&I::SetSeparationMethod>(3, u"SetSeparationMethod"),
        DispatchEntry<&I::GoToInitialConditions>(4, u"GoToInitialConditions"),
        DispatchEntry<&I::ChangeFlow>(5, u"ChangeFlow"),
        DispatchEntry<&I::ConditionColumn>(6, u"ConditionColumn"),
        DispatchEntry<&I::Equilibrate>(7, u"Equilibrate"),
        DispatchEntry<&I::ReadStatus>(8, u"ReadStatus"),
        DispatchEntry<&I::ReadAllErrors>(9, u"ReadAllErrors"),
        DispatchEntry<&I::Trigger>(10, u"Trigger"),
        DispatchEntry<&I::StopFlow>(11, u"StopFlow"),
        DispatchEntry<&I::SetPump>(12, u"SetPump"),
    };
    return table;
}
