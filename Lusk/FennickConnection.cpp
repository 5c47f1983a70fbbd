/*
 * Turns framework calls into calls on one in-process server object, selecting the pump's address
 * before each read or trigger. Identification finds the address, SetAddress confirms it or sets it
 * to 0, and status reads, triggers and alarm reads then use it. Memory handed over by the server
 * is freed here: a status record at once, an error list when its last text has gone out.
 */
#include "Lusk/FennickConnection.h"

#include <algorithm>

#include "Lusk/PumpLusk.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace {

// The module's address below the configuration's key; 0 when it is missing
// or a name would not stay one key name.
int RegistryAddress(const std::string& configuration, const std::string& typeName) {
    // Both names become parts of a registry path, so a name that could reach another key is turned
    // away before the path is built.
    if (!tolk::IsSafeName(configuration) || !tolk::IsSafeName(typeName)) return 0;
    const std::string key = tolk::Format("Software\\Halvor\\Instruments\\%s\\Configurations\\%s",
                                         typeName.c_str(), configuration.c_str());
    return GetRegistryInt(key, "Address", 0);
}

}  // namespace

CFennickConnection::CFennickConnection(InstrumentCommands* commands,
                                       const std::string& configuration)
    : CConnection(commands, CommCustom, configuration) {
    IPumpLuskControlServer* server = nullptr;
    const HRESULT created =
        CoCreateInstance(CLSID_PumpLuskControlServer, nullptr, CLSCTX_INPROC_SERVER,
                         tolk::IidOf<IPumpLuskControlServer>(), reinterpret_cast<void**>(&server));
    if (SUCCEEDED(created)) {
        // Attach takes over the reference that CoCreateInstance already added; a counted
        // assignment would leave one too many.
        m_pServer.Attach(server);
    } else if (server != nullptr) {
        server->Release();
    }
}

CFennickConnection::~CFennickConnection() {
    m_pServer.Release();
    // The texts are task memory independent of the server object, so they can be freed after it is
    // released.
    ReleaseErrors();
}

void CFennickConnection::SetHeadSize(int size) {
    DiagnosticLog(DiagDebug, "Fennick", "SetHeadSize %d", size);
    if (PumpLusk::IsHeadSize(size)) m_nHeadSize = size;
}

void CFennickConnection::SetIdentification(const std::string& configuration,
                                           const std::string& typeName, int flags) {
    DiagnosticLog(DiagDebug, "GPIB", "SetIdentification - Config Name: %s, Type Name: %s",
                  configuration.c_str(), typeName.c_str());
    m_nAddress = RegistryAddress(configuration, typeName);
    // The flag keeps a repeated identification from initialising the module again; the address
    // itself is read anew each time.
    if (!m_bInitialised && m_pServer) {
        m_pServer->InitializeInstrument(m_nAddress);
        m_bInitialised = true;
    }
    CConnection::SetIdentification(configuration, typeName, flags);
}

bool CFennickConnection::SetAddress() {
    DiagnosticLog(DiagDebug, "Fennick", "SetAddress %d", m_nAddress);
    if (!PumpLusk::IsaPexin(m_nAddress, PumpLusk::kProbeTimeoutMs)) {
        m_nAddress = 0;
        DiagnosticLog(DiagDebug, "Fennick", "IsaPexin() returned FALSE");
    } else if (m_pServer) {
        // Errors collected before the driver took over are discarded.
        ReleaseErrors();
        // Fetching empties the server's list, so freeing the result straight away drops the old
        // errors.
        FetchErrors();
        ReleaseErrors();
    }
    return m_nAddress != 0;
}

int CFennickConnection::GlobalExecuteTrigger() {
    if (!IsPresent()) return -1;
    // Restarted ahead of the simulation check, so a simulated run is timed as well.
    m_RunTimer.Restart(0);
    if (IsSimulated()) return 0;
    DiagnosticLog(DiagDebug, "Fennick", "Triggering %d", m_nAddress);
    if (m_pServer) {
        m_pServer->SetPump(m_nAddress);
        m_pServer->Trigger(0);
    }
    return 0;
}

bool CFennickConnection::ReadStatus(PumpLuskStatus* status) {
    if (!m_pServer) return false;
    m_pServer->SetPump(m_nAddress);
    PumpLuskStatus* read = nullptr;
    // S_FALSE: the pump did not answer, and the record holds nothing read.
    const HRESULT result = m_pServer->ReadStatus(&read);
    if (read == nullptr) return false;
    if (result == S_OK) {
        *status = *read;
        status->statusString = nullptr;
    }
    // The record is the caller's to free even when the result says that nothing was read.
    CoTaskMemFree(read);
    return result == S_OK;
}

bool CFennickConnection::ReadAlarm(std::string* text) {
    text->clear();
    if (m_ppErrors == nullptr && m_pServer) FetchErrors();
    if (m_ppErrors == nullptr) return false;
    // The index names the last text handed out. With two texts it goes from -1 to 0 to 1 and the
    // list is freed with the second, so a third call fetches again. With a count of 0, -1 >= -1
    // holds at once and the empty list is freed here.
    if (m_nErrorIndex >= m_nErrorCount - 1) {
        ReleaseErrors();  // an empty list
        return false;
    }
    ++m_nErrorIndex;
    const char* handed = m_ppErrors[m_nErrorIndex];
    *text = handed != nullptr ? handed : "";
    if (m_nErrorIndex == m_nErrorCount - 1) ReleaseErrors();
    return true;
}

void CFennickConnection::FetchErrors() {
    m_pServer->SetPump(m_nAddress);
    INT count = 0;
    char** errors = nullptr;
    m_pServer->ReadAllErrors(1, &count, &errors);
    m_ppErrors = errors;
    // A null list or a negative count becomes 0, which keeps the loops and index tests within
    // bounds.
    m_nErrorCount = errors != nullptr ? std::max(count, 0) : 0;
    m_nErrorIndex = -1;
}

void CFennickConnection::ReleaseErrors() {
    if (m_ppErrors != nullptr) {
        for (int i = 0; i < m_nErrorCount; ++i) CoTaskMemFree(m_ppErrors[i]);
        CoTaskMemFree(m_ppErrors);
    }
    m_ppErrors = nullptr;
    m_nErrorCount = 0;
    m_nErrorIndex = -1;
}
