/*
 * Adapts the host's pump operations to an instrument server that runs in its own process. The
 * first Identify runs CreateServer, which creates the server's object and leaves a cookie in
 * m_gitCookie; after that, a method that needs the server fetches an interface with this cookie
 * for the length of one call. SelectMethod fills m_selectedMethod, which method setup, channel
 * listing and printing hand to the server. Many operations go through Forward, so their true means
 * that nothing was thrown, while SetupMethodPassThrough and SetPump judge the server's own result.
 * GetStatus keeps the state that decides whether the next Identify asks for a reset.
 */
#include "TolkInstr/generic/GenericInstrObjectCommon.h"

#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/GlobalInterfaceTable.h"
#include "Platform/com/HResultText.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"
#include "Platform/xml/XmlDom.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/GitInterfaceHolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkInstr/module/ModuleSystem.h"

namespace {

// Runs a call into the server; anything thrown is logged with the texts
// given and answers false.
template <typename Call>
bool Forward(const char* category, const char* text, Call call) {
    // The answer is true also when the call found no server and did nothing, or when the server
    // returned a failing HRESULT, since the callers' lambdas drop that result. Only an exception
    // gives false.
    try {
        call();
        return true;
    } catch (...) {
        DiagnosticLog(DiagDebug, category, "%s", text);
        return false;
    }
}

}  // namespace

CGenericInstrObjectCommon::CGenericInstrObjectCommon(CModuleSystem* owner, int slot,
                                                     const std::string& configurationName)
    : CModuleInstrObjectCommon(owner, slot) {
    // These members belong to the base, so they are assigned here and not in the initializer list.
    // The type name must be set before the module name is formatted from it: "AB_1" in slot 0
    // gives "AB" and then "AB-1".
    proxied = true;
    stopOnSystemError = true;
    m_strConfigName = configurationName;
    m_strTypeName = ModelCode(configurationName);
    moduleName = tolk::Format("%s-%d", m_strTypeName.c_str(), slot + 1);
}

CGenericInstrObjectCommon::~CGenericInstrObjectCommon() {
    // The table holds a reference of its own, so releasing m_server alone would leave the server's
    // object registered. Cookie 0 means that nothing was registered.
    if (m_gitCookie != 0) {
        CComPtr<IGlobalInterfaceTable> table;
        if (SUCCEEDED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IGlobalInterfaceTable,
                                       reinterpret_cast<void**>(&table))))
            table->RevokeInterfaceFromGlobal(m_gitCookie);
    }
}

std::string CGenericInstrObjectCommon::ModelCode(const std::string& name) {
    // The whole name is searched for '_' before '#' is tried, so "A#1_2" gives "A#1". Only the
    // first occurrence of each counts, and not at position 0, where the code would be empty:
    // "_X#1" therefore falls through to '#' and gives "_X".
    for (char separator : {'_', '#'}) {
        const size_t at = name.find(separator);
        if (at != std::string::npos && at >= 1) return name.substr(0, at);
    }
    return name;
}

std::string CGenericInstrObjectCommon::ModelKey() const {
    return std::string(kInstrumentsRegistryKey) + "\\" + m_strTypeName;
}

bool CGenericInstrObjectCommon::CreateServer() {
    // The model code comes from the host's configuration: it may name one
    // key below the instruments' key, nothing else.
    const std::string text = tolk::IsSafeName(m_strTypeName)
                                 ? GetRegistryString(ModelKey(), "ProxyCLSID", "")
                                 : std::string();
    CLSID clsid{};
    // A text that yields no class ID ends the attempt without a text in identifyFailure; only a
    // failed creation below writes one.
    if (FAILED(CLSIDFromString(tolk::Utf8ToUtf16(text).c_str(), &clsid))) return false;
    // The class is asked for as a local server only, so a registration of the same class as an
    // in-process DLL is not used.
    if (const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                            reinterpret_cast<void**>(&m_server));
        FAILED(hr)) {
        std::string program;
        // The registered program is looked up only to make the message useful: it tells a server
        // that was never installed from one that is installed but does not start.
        if (FAILED(tolk::FindLocalServer(clsid, program))) program = "no program registered";
        identifyFailure = tolk::Format(
            "%s: the instrument server of class %s (%s) cannot be "
            "created: %s",
            moduleName.c_str(), tolk::GuidToString(clsid).c_str(), program.c_str(),
            tolk::DescribeHResult(hr).c_str());
        DiagnosticLog(DiagError, "Generic", "%s", identifyFailure.c_str());
        return false;
    }
    CComPtr<IGlobalInterfaceTable> table;
    if (FAILED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&table))))
        return false;
    // An older registration is revoked before its cookie is overwritten, as it could not be
    // revoked afterwards. The cookie is then 0, so a failed registration does not leave a revoked
    // one behind.
    if (m_gitCookie != 0) table->RevokeInterfaceFromGlobal(m_gitCookie);
    m_gitCookie = 0;
    // This one cookie also serves IInstrument2 and IInstrumentData: the interface wanted is named
    // when it is fetched from the table, not only here.
    const HRESULT hr = table->RegisterInterfaceInGlobal(m_server, IID_IInstrument, &m_gitCookie);
    DiagnosticLog(DiagDebug, "GIT", "RegisterInterfaceInGlobal gitCookie=%u, hr = 0x%X",
                  static_cast<unsigned>(m_gitCookie), static_cast<unsigned>(hr));
    return SUCCEEDED(hr);
}

bool CGenericInstrObjectCommon::Identify(const std::string& configurationName, int options) {
    online = true;
    m_strConfigName = configurationName;
    // A missing value counts as 1, so stopping is the default. Any value other than 1 switches it
    // off.
    stopOnSystemError = GetInstrumentConfigurationInt(m_strTypeName, configurationName,
                                                      "StopFlowOnSystemError", 1) == 1;
    // The flag is cleared whether or not CreateServer succeeded, and the failure text is emptied
    // only here, so later calls keep the text of the first attempt.
    if (m_firstIdentify) {
        identifyFailure.clear();
        if (!CreateServer()) online = false;
        m_firstIdentify = false;
    }
    if (CComPtr<IInstrument> server = GitInterfaceHolder<IInstrument>::Get(m_gitCookie)) {
        // The reset bit is added to the host's options without changing them: options 1 goes out
        // as 0x40000001. Sending it does not clear m_resetPending; only GetStatus does that.
        const LONG forwarded = options | (m_resetPending ? kResetComms : 0);
        server->Identify(CComBSTR(configurationName), forwarded);
    }
    return online;
}

bool CGenericInstrObjectCommon::SetupMethodPassThrough(BSTR methodXml, bool goToInitialConditions,
                                                       bool flag, LONG value) {
    if (!SelectMethod(methodXml)) {
        DiagnosticLog(DiagDebug, "Generic", "Failed to obtain method for instrument");
        // The held text is emptied so that a later GetChannels without a method of its own does
        // not send the method of an earlier setup.
        m_selectedMethod.Empty();
        return false;
    }
    CComPtr<IInstrument> server = GitInterfaceHolder<IInstrument>::Get(m_gitCookie);
    // No reachable server means false here, unlike in the operations that use Forward. Only S_OK
    // counts as success; another success code such as S_FALSE also gives false.
    return server &&
           server->SetupMethod(m_selectedMethod, goToInitialConditions, flag, value) == S_OK;
}

bool CGenericInstrObjectCommon::EnableRunPassThrough(bool waitForWireTrigger,
                                                     float runTimeMinutes) {
    return EnableRun(waitForWireTrigger, runTimeMinutes);
}

bool CGenericInstrObjectCommon::EnableRun(bool waitForWireTrigger, float runTimeMinutes) {
    return Forward("GENINST EnableRun", "Null Pointer Exception", [&] {
        if (CComPtr<IInstrument> server = GitInterfaceHolder<IInstrument>::Get(m_gitCookie))
            server->EnableRun(waitForWireTrigger, runTimeMinutes);
    });
}

bool CGenericInstrObjectCommon::GetStatus(int* state, bool* hasErrors) {
    try {
        CComPtr<IInstrument> server = GitInterfaceHolder<IInstrument>::Get(m_gitCookie);
        if (!server) return false;
        // The state starts as UNKNOWN, so a call that fails without writing a state is reported as
        // UNKNOWN and also makes a reset pending.
        _InstrStatus status = INSTR_UNKNOWN;
        server->GetStatus(&status, hasErrors);
        server.Release();
        *state = status;
        SetInstrStatus(status);
        // Computed anew by each poll that completes, so it clears itself once the server recovers.
        // A poll that finds no server or throws leaves the earlier value.
        m_resetPending =
            status == INSTR_FAILED || status == INSTR_UNKNOWN || status == INSTR_NOTFOUND;
        return true;
    } catch (...) {
        DiagnosticLog(DiagDebug, "GENINST GetStatus", "Exception");
        return false;
    }
}

bool CGenericInstrObjectCommon::TriggerMethod() {
    return Forward("GENINST TriggerMethod", "Null Pointer Exception", [&] {
        if (CComPtr<IInstrument2> server = GitInterfaceHolder<IInstrument2>::Get(m_gitCookie))
            server->TriggerMethod();
    });
}

bool CGenericInstrObjectCommon::GetDetailedStatus(CZolanStatusDocument&, bool) {
    // The other slots answer true without asking the server, because their detail is not merged.
    if (slotIndex != 0) return true;
    try {
        CComPtr<IInstrument> server = GitInterfaceHolder<IInstrument>::Get(m_gitCookie);
        if (!server) return false;
        _InstrStatus state = INSTR_UNKNOWN;
        bool hasErrors = false;
        // The text of the last poll goes first: a merge that failed keeps it
        // until here.
        m_heldStatusDetail.Empty();
        // The text is only held here and the document argument stays unused. The state and error
        // flag that come with it are dropped; GetStatus is what updates the pump's state.
        server->GetStatusDetail(&state, &hasErrors, &m_heldStatusDetail);
        return true;
    } catch (...) {
        DiagnosticLog(DiagDebug, "GENINST GetDetailedStatus", "Exception");
        return false;
    }
}

bool CGenericInstrObjectCommon::RunFunctions(BSTR functionXml) {
    return Forward("GENINST", "RunFunctions Exception", [&] {
        if (CComPtr<IInstrument> server = GitInterfaceHolder<IInstrument>::Get(m_gitCookie))
            server->RunFunctions(functionXml);
    });
}

bool CGenericInstrObjectCommon::SetPump(bool on) {
    CComPtr<IInstrument> server = GitInterfaceHolder<IInstrument>::Get(m_gitCookie);
    // With no server there is nothing to switch, and this counts as success.
    if (!server) return true;
    // Built as a document, so that the model code reaches it as text.
    tolk::XmlDocument functions = tolk::XmlDocument::Create();
    // The root Functions holds one Pump with an ID and a Flow, for example ID "AB" and Flow "On".
    // Nothing is caught in this method, so an exception reaches the caller.
    tolk::XmlNode pump = functions.AsNode()
                             .AppendChild(functions.CreateElement("Functions"))
                             .AppendChild(functions.CreateElement("Pump"));
    pump.AppendChild(functions.CreateElement("ID")).SetText(m_strTypeName);
    pump.AppendChild(functions.CreateElement("Flow")).SetText(on ? "On" : "Off");
    return server->RunFunctions(CComBSTR(functions.DocumentElement().Xml())) == S_OK;
}

bool CGenericInstrObjectCommon::Stop() {
    return Forward("GENINST Stop", "Null Pointer Exception", [&] {
        if (CComPtr<IInstrument> server = GitInterfaceHolder<IInstrument>::Get(m_gitCookie))
            server->Stop(0);
    });
}

bool CGenericInstrObjectCommon::GetPendingAlarms() {
    CComPtr<IInstrument> server = GitInterfaceHolder<IInstrument>::Get(m_gitCookie);
    if (!server) return true;
    // Zero and null are set beforehand so that a call that fails without writing them looks like
    // one with no alarms.
    LONG count = 0;
    _InstrErrorInfo* entries = nullptr;
    server->GetErrorInfo(&count, &entries);
    server.Release();
    // CoTaskMemFree accepts null, so this one exit covers both a missing array and an array with a
    // count of zero.
    if (count <= 0 || !entries) {
        CoTaskMemFree(entries);
        return true;
    }
    DiagnosticLog(DiagDebug, "Generic GetErrorInfo pass through", "GetPendingAlarms");
    InstrumentObjectCommon& list = ErrorList();
    for (LONG i = 0; i < count; ++i) {
        // Once the list holds kMaxAlarms entries, further alarms are dropped, but the loop goes on
        // because their texts still have to be freed.
        if (list.m_nAlarmCount < kMaxAlarms) {
            // The module name tells the pumps apart in the shared list: "Leak" from AB-1 becomes
            // "Leak (AB-1)".
            const std::string text = tolk::Format(
                "%s (%s)", tolk::BstrToUtf8(entries[i].text).c_str(), moduleName.c_str());
            _InstrErrorInfo& entry = list.m_AlarmList[list.m_nAlarmCount++];
            entry.level = entries[i].level;
            entry.code = entries[i].code;
            entry.text = tolk::BstrFromUtf8(text.c_str());
        }
        // Each text is a separate allocation from the array, so it is freed here, before the array
        // itself goes. The list keeps its own copy.
        SysFreeString(entries[i].text);
    }
    CoTaskMemFree(entries);
    return true;
}

int CGenericInstrObjectCommon::PostAlarm() {
    DiagnosticLog(DiagDebug, "Generic Post Alarm, should not be called", "Posting Alarm");
    return 0;
}

void CGenericInstrObjectCommon::GetChannels(BSTR methodXml, LONG* count,
                                            _InstrChannelInfo** channels) {
    Forward("GENINST GetChannels", "Exception", [&] {
        // A null or empty method keeps the one selected earlier, for instance by
        // SetupMethodPassThrough. Otherwise the old text is emptied first, so a failed selection
        // cannot send it again.
        if (SysStringLen(methodXml) != 0) {
            m_selectedMethod.Empty();
            SelectMethod(methodXml);
        }
        if (CComPtr<IInstrumentData> data = GitInterfaceHolder<IInstrumentData>::Get(m_gitCookie))
            data->GetChannels(m_selectedMethod, count, channels);
    });
}

void CGenericInstrObjectCommon::SpecifyChannels(LONG value1, LONG value2) {
    Forward("GENINST SpecifyChannels", "Exception", [&] {
        if (CComPtr<IInstrumentData> data = GitInterfaceHolder<IInstrumentData>::Get(m_gitCookie))
            data->SpecifyChannels(value1, value2);
    });
}

void CGenericInstrObjectCommon::GetData(LONG channel, VARIANT* value, bool* more) {
    // When the call is skipped or throws before writing, value and more keep what the caller put
    // there, so the caller should initialize both.
    Forward("GENINST GetData", "Exception", [&] {
        if (CComPtr<IInstrumentData> data = GitInterfaceHolder<IInstrumentData>::Get(m_gitCookie))
            data->GetData(channel, value, more);
    });
}

void CGenericInstrObjectCommon::SetDataFormat(_InstrDataFormat format) {
    Forward("GENINST SetDataFormat", "Exception", [&] {
        if (CComPtr<IInstrumentData> data = GitInterfaceHolder<IInstrumentData>::Get(m_gitCookie))
            data->SetDataFormat(format);
    });
}

void CGenericInstrObjectCommon::RetrieveMethod(BSTR* methodXml) {
    Forward("GENINST RetrieveMethod", "Exception", [&] {
        if (CComPtr<IInstrument> server = GitInterfaceHolder<IInstrument>::Get(m_gitCookie))
            server->RetrieveMethod(methodXml);
    });
}

void CGenericInstrObjectCommon::SupplyMethodParameters(LONG value) {
    Forward("GENINST SupplyMethodParameters", "Exception", [&] {
        if (CComPtr<IInstrument> server = GitInterfaceHolder<IInstrument>::Get(m_gitCookie))
            server->SupplyMethodParameters(value);
    });
}

void CGenericInstrObjectCommon::PrintMethodParameters(LONG value1, LONG value2, BSTR* text) {
    Forward("GENINST PrintMethodParameters", "Exception", [&] {
        if (CComPtr<IInstrument> server = GitInterfaceHolder<IInstrument>::Get(m_gitCookie))
            server->PrintMethodParameters(value1, value2, text);
    });
}

void CGenericInstrObjectCommon::PrintFunction(LONG value1, LONG value2, LONG value3, BSTR* text) {
    Forward("GENINST PrintFunction", "Exception", [&] {
        if (CComPtr<IInstrument> server = GitInterfaceHolder<IInstrument>::Get(m_gitCookie))
            server->PrintFunction(value1, value2, value3, text);
    });
}

void CGenericInstrObjectCommon::PrintMethod(BSTR methodXml, LONG reserved,
                                            _InstrPrintType printType, BSTR* printedText) {
    Forward("GENINST PrintMethod", "Exception", [&] {
        if (CComPtr<IInstrument> server = GitInterfaceHolder<IInstrument>::Get(m_gitCookie)) {
            // The selected method is replaced as a side effect, so a later GetChannels without a
            // method uses the one printed here.
            SelectMethod(methodXml);
            server->PrintMethod(m_selectedMethod, reserved, printType, printedText);
        }
        // This runs even when no server was reached. The exception goes no further than Forward,
        // which logs it; the caller of this void method is not told.
        if (!HeadPrintedText(printedText)) throw std::runtime_error("no instrument name");
    });
}

bool CGenericInstrObjectCommon::RequestExclusive(LONG value1, bool* granted, LONG value2) {
    // True means that the call went through, not that access was given; that answer is in granted.
    return Forward("Exception", "RequestExclusive Exception", [&] {
        if (CComPtr<IInstrument> server = GitInterfaceHolder<IInstrument>::Get(m_gitCookie))
            server->RequestExclusive(value1, granted, value2);
    });
}

bool CGenericInstrObjectCommon::ReleaseExclusive() {
    return Forward("Exception", "ReleaseExclusive Exception", [&] {
        if (CComPtr<IInstrument> server = GitInterfaceHolder<IInstrument>::Get(m_gitCookie))
            server->ReleaseExclusive();
    });
}

void CGenericInstrObjectCommon::AtMethodConditions(bool* atConditions) {
    Forward("GENINST AtMethodConditions", "Null Pointer Exception", [&] {
        // If the interface cannot be had, atConditions keeps the caller's value.
        if (CComPtr<IInstrument2> server = GitInterfaceHolder<IInstrument2>::Get(m_gitCookie))
            server->AtMethodConditions(atConditions);
    });
}
