/*
 * Passes the system's calls to the Lusk front end, which is fetched from the instrument at each
 * use and may be null. Identify stores the configuration name and makes the connection; after that
 * SetMethod sends head sizes and method, EnableRun arms and TriggerMethod starts the run. No
 * arming is remembered here, so each EnableRun goes straight to the front end. Status is copied
 * from the command set's buffer into the document's one Pexin record.
 */
#include "TolkInstr/driver/PexinInstrObjectCommon.h"

#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkInstr/method/ZolanSystemMethod.h"
#include "TolkInstr/status/ZolanStatusDocument.h"
#include "TolkXML/ZolanRegistry.h"

CPexinInstrObjectCommon::CPexinInstrObjectCommon(CModuleSystem* owner, int slot,
                                                 CLuskTransmittedMethod* method)
    : CDriverInstrObjectCommon(owner, slot), transmittedMethod(method) {
    // The instrument is built on the command set, so this order matters. The base's pointers serve
    // deletion, the typed ones the calls in this class.
    m_pCommands = m_commands = new CLuskCommands;
    m_pInstrument = m_instrument = new CLuskInstrument(m_commands, kModelCode, nullptr, 0);
    m_instrument->SetCurrentMethod(SystemMethod());
    moduleName = "Pexin";
}

CConnection* CPexinInstrObjectCommon::MakeConnection(const std::string& configurationName) {
    return Instrument().GetConnection(configurationName.c_str());
}

bool CPexinInstrObjectCommon::Identify(const std::string& configurationName, int options) {
    const bool identified = CDriverInstrObjectCommon::Identify(configurationName, options);
    // Runs after the common steps because it needs the stored configuration name and the new
    // connection. An exception from either step reaches the caller.
    PassHeadSizes();
    return identified;
}

void CPexinInstrObjectCommon::PassHeadSizes() {
    static constexpr const char* kPumps[] = {"A", "B", "C"};
    auto* connection = dynamic_cast<CLuskConnection*>(Instrument().GetConnection());
    for (int pump = 0; pump < 3; ++pump) {
        // Each pump has its own sub-key: index 1 reads "HeadSize" under the module key plus "\B".
        // A pump without an entry gets the default.
        const int size = GetRegistryInt(ZolanModuleKey(m_strConfigName) + "\\" + kPumps[pump],
                                        "HeadSize", HalvorPexin::kDefaultHeadSize);
        // In simulation there is no connection, and the sizes read are dropped.
        if (connection) connection->SetHeadSize(pump, size);
    }
}

int CPexinInstrObjectCommon::BusAddress() {
    auto* connection = dynamic_cast<CLuskConnection*>(Instrument().GetConnection());
    // 0 stands for an address not known yet, which is also the answer without a Lusk connection.
    return connection ? connection->GetAddress() : 0;
}

bool CPexinInstrObjectCommon::BindAddress() {
    const bool bound = Instrument().SetAddress();
    DiagnosticLog(DiagDebug, "DEBUG", "Pexin ResetInstrument returned %s",
                  bound ? "OK" : "FAILURE");
    return bound;
}

bool CPexinInstrObjectCommon::SetMethod(bool) {
    try {
        if (!transmittedMethod) return false;
        // The connection must know the head sizes before the method reaches the pumps, and reading
        // them again here picks up changes made since Identify.
        PassHeadSizes();
        const Pexin_Method& method = transmittedMethod->m_Method;
        DiagnosticLog(DiagDebug, "DEBUG", "Pexin Setting A:%.2f mL/min, B:%.2fmL/min, C:%.2fmL/min",
                      static_cast<double>(method.initialFlow[0]),
                      static_cast<double>(method.initialFlow[1]),
                      static_cast<double>(method.initialFlow[2]));
        // Comes after the log line, so a simulated download still leaves its flows in the log.
        if (IsSimulated()) return true;
        HalvorPexin* pexin = Instrument().pLusk();
        // A missing front end and a refused method end alike: the failure is logged and the answer
        // is false.
        if (pexin && pexin->SetMethod(method)) {
            DiagnosticLog(DiagDebug, "DEBUG", "Lusk SetMethod returned TRUE");
            return true;
        }
        DiagnosticLog(DiagDebug, "DEBUG", "Lusk SetMethod returned FALSE");
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Lusk SetMethod failed");
    }
    return false;
}

bool CPexinInstrObjectCommon::EnableRun(bool waitForWireTrigger, float runTimeMinutes) {
    // Without a front end, as in simulation, there is nothing to arm and the answer is still true.
    if (HalvorPexin* pexin = Instrument().pLusk())
        pexin->EnableRun(waitForWireTrigger, runTimeMinutes);
    return true;
}

bool CPexinInstrObjectCommon::TriggerMethod() {
    try {
        DiagnosticLog(DiagDebug, "DEBUG", "%s TriggerMethod", m_strConfigName.c_str());
        if (IsSimulated()) return true;
        if (HalvorPexin* pexin = Instrument().pLusk()) pexin->StartMethod();
        // StartMethod's outcome is not looked at; true means that nothing was thrown.
        return true;
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "%s TriggerMethod failed", m_strConfigName.c_str());
    }
    return false;
}

bool CPexinInstrObjectCommon::GetDetailedStatus(CZolanStatusDocument& document, bool acquire) {
    try {
        if (acquire) Instrument().AcquireInstrumentStatus();
        Pexin_Status& record = document.m_pexin;
        // Before the first successful read the whole record goes back to defaults and is marked as
        // an error, so values from before Identify don't stay on show.
        if (!ReadSinceIdentify()) {
            record = Pexin_Status();
            record.state = kPexinErrorState;
            record.error = true;
            return true;
        }
        const Pexin_Status& status = m_commands->m_Status.m_PexinStatus;
        // Copied field by field: members of the record other than state, error, flow and pressure
        // keep what they had.
        record.state = status.state;
        record.error = status.error;
        for (int pump = 0; pump < 3; ++pump) {
            record.flow[pump] = status.flow[pump];
            record.pressure[pump] = status.pressure[pump];
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool CPexinInstrObjectCommon::SetPump(bool on) {
    HalvorPexin* pexin = Instrument().pLusk();
    if (!pexin) return true;
    if (!on) {
        // Pump-off and Stop make the same call, so switching the pumps off also stops a running
        // method.
        pexin->StopMethod();
    } else if (CZolanSystemMethod* method = SystemMethod(); method && !pexin->IsFlowing()) {
        // The pumps are turned on by sending the method held in the system method. IsFlowing is
        // tested first so that pumps already delivering don't get it again.
        pexin->SetMethod(method->m_pexin.m_Method);
    }
    return true;
}

bool CPexinInstrObjectCommon::Stop() {
    if (HalvorPexin* pexin = Instrument().pLusk()) pexin->StopMethod();
    return true;
}
