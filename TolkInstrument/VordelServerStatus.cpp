// The host's status operations of CVordelServer: GetStatus goes on to the
// pump-system object and reports READYTOTRIGGER once after an EnableRun
// that set the instance's ready flag; GetStatusDetail is answered from the
// status cache that the status thread fills, never from an instrument;
// GetErrorInfo merges the error lists of the instances.
//
// A missing out-pointer of GetStatus or GetStatusDetail is logged and
// answered with S_OK, with the out-values before it set; GetErrorInfo
// answers E_POINTER for one.
#include <algorithm>
#include <mutex>
#include <vector>

#include "Platform/com/TaskMemory.h"
#include "Platform/registry/RegistryStore.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkInstrument/ForwardedCall.h"
#include "TolkInstrument/VordelServer.h"

namespace {

// GetErrorInfo asks a further instance only while it holds fewer entries.
constexpr LONG kErrorRoom = 5;

// A missing out-pointer of a status call: written to the performance log
// as the fault it would have been, and answered with success.
HRESULT MissingOut(const MethodTimer& timer) {
    PerformanceLog("EXCEPTION", "in %s", timer.Label().c_str());
    return S_OK;
}

// The text of a top-level element of the status document.
std::string ElementText(HalvorXmlVariable& variable) {
    CComBSTR text;
    variable.GetInnerText(text);
    return tolk::BstrToUtf8(text);
}

// The host's status detail: one element a line, each ended by CR LF.
std::string StatusReply(const std::string& state, float flow, const std::string& units,
                        const float (&compositions)[4], float runTime, int pressure, int sourceA,
                        int sourceB, const std::string& vent) {
    return tolk::Format(
        "<ZolanStatusDetail>\r\n<State>%s</State>\r\n<Flow>%.2f</Flow>\r\n"
        "<FlowUnits>%s</FlowUnits>\r\n<CompositionA>%.1f</CompositionA>\r\n"
        "<CompositionB>%.1f</CompositionB>\r\n<CompositionC>%.1f</CompositionC>\r\n"
        "<CompositionD>%.1f</CompositionD>\r\n<RunTime>%.2f</RunTime>\r\n"
        "<Pressure>%d</Pressure>\r\n<FlowSourceA>%d</FlowSourceA>\r\n"
        "<FlowSourceB>%d</FlowSourceB>\r\n<VentState>%s</VentState>\r\n</ZolanStatusDetail>\r\n",
        state.c_str(), flow, units.c_str(), compositions[0], compositions[1], compositions[2],
        compositions[3], runTime, pressure, sourceA, sourceB, vent.c_str());
}

// The reply while the cache holds no status detail.
std::string IdleReply() {
    return StatusReply("Idle", 0, "mL/min", {0, 0, 0, 0}, 0, 0, 1, 1, "System");
}

// The reply from the document's top-level values.
std::string DocumentReply(ZolanXmlStatusDetail& document) {
    const float compositions[4] = {document.CompositionA, document.CompositionB,
                                   document.CompositionC, document.CompositionD};
    return StatusReply(ElementText(document.State), document.Flow, ElementText(document.FlowUnits),
                       compositions, document.RunTime, document.Pressure, document.FlowSourceA,
                       document.FlowSourceB, ElementText(document.VentState));
}

// What one instance's GetErrorInfo handed out.
struct ErrorList {
    LONG count;
    _InstrErrorInfo* entries;
};

// One task-allocated array of the lists' entries in their order; the texts
// move into it and the lists' arrays are freed. Null, with the texts freed,
// when the array cannot be allocated.
_InstrErrorInfo* MergedErrors(const std::vector<ErrorList>& lists, LONG total) {
    auto* merged = static_cast<_InstrErrorInfo*>(CoTaskMemAlloc(sizeof(_InstrErrorInfo) * total));
    LONG at = 0;
    for (const ErrorList& list : lists) {
        if (merged) {
            std::copy_n(list.entries, list.count, merged + at);
            at += list.count;
        } else {
            for (LONG i = 0; i < list.count; ++i) SysFreeString(list.entries[i].text);
        }
        CoTaskMemFree(list.entries);
    }
    return merged;
}

}  // namespace

HRESULT CVordelServer::GetStatus(_InstrStatus* state, bool* hasErrors) {
    MethodTimer timer(TimerName("GetStatus").c_str(), m_lock, m_instance);
    // The host asks this often and it is answered from stored state, with
    // no wait on an instrument: its reads of the registry (the diagnostic
    // log's settings) look at the file once.
    const tolk::RegistryReadTogether oneLook;
    if (m_instance == -1) return E_FAIL;
    if (!state) return MissingOut(timer);
    *state = INSTR_UNKNOWN;
    if (!hasErrors) return MissingOut(timer);
    *hasErrors = false;
    CComPtr<IInstrument> pointer = InstancePointer<IInstrument>(m_instance);
    if (!pointer) return S_OK;
    ForwardCall(pointer, timer, [&](IInstrument* p) { return p->GetStatus(state, hasErrors); });
    std::lock_guard guard(Statics().statusLock);
    InstanceEntry& entry = *InstanceAt(m_instance);
    if (entry.ready) {
        PerformanceLog("GetStatus", "Returning READYTOTRIGGER");
        *state = INSTR_READYTOTRIGGER;
        entry.ready = false;
    }
    return S_OK;
}

HRESULT CVordelServer::GetStatusDetail(_InstrStatus* state, bool* hasErrors, BSTR* statusDetail) {
    MethodTimer timer(TimerName("GetStatusDetail").c_str(), m_lock, m_instance);
    DiagnosticLog(DiagDebug, "GetStatusDetail",
                  "CVordelServer::GetStatusDetail system: %d, script: %s", m_instance,
                  m_borrowed ? "yes" : "no");
    if (m_instance == -1) return E_FAIL;
    if (!state) return MissingOut(timer);
    *state = INSTR_UNKNOWN;
    if (!hasErrors) return MissingOut(timer);
    *hasErrors = false;
    if (!statusDetail) return MissingOut(timer);
    *statusDetail = nullptr;

    InstanceEntry& entry = *InstanceAt(m_instance);
    CComBSTR cached;
    {
        std::lock_guard guard(Statics().statusLock);
        *state = entry.cachedState;
        *hasErrors = entry.cachedHasErrors;
        cached = entry.cachedStatusDetail;
    }
    std::string reply;
    // An instance beyond `MultiPumps` has no document to read a text with.
    if (cached.Length() == 0 || !entry.statusDocument) {
        reply = IdleReply();
        DiagnosticLog(DiagDebug, tolk::Format("Vordel_%d", m_instance + 1).c_str(),
                      "NULL XML returned to Orvane");
    } else {
        try {
            entry.statusDocument->Initialize(cached.m_str);
            reply = DocumentReply(*entry.statusDocument);
        } catch (const std::exception& error) {
            PerformanceLog("EXCEPTION", "in %s: %s", timer.Label().c_str(), error.what());
        } catch (...) {
            PerformanceLog("EXCEPTION", "in %s", timer.Label().c_str());
        }
    }
    *statusDetail = tolk::BstrFromUtf8(reply);
    return S_OK;
}

HRESULT CVordelServer::GetErrorInfo(LONG* count, _InstrErrorInfo** entries) {
    MethodTimer timer(TimerName("GetErrorInfo").c_str(), m_lock, m_instance);
    if (!count || !entries) return E_POINTER;
    if (m_instance == -1) return E_FAIL;
    std::vector<ErrorList> lists;
    LONG total = 0;
    const int instances = std::min(Statics().instanceTotal.load(), kInstanceSlots);
    try {
        for (int instance = 0; instance < instances && total < kErrorRoom; ++instance) {
            CComPtr<IInstrument> pointer = InstancePointer<IInstrument>(instance);
            if (!pointer) continue;
            // The pump-system object hands out its whole list whatever the
            // room, so the first instance's entries all come through.
            ErrorList list{kErrorRoom - total, nullptr};
            pointer->GetErrorInfo(&list.count, &list.entries);
            if (list.count > 0 && list.entries) {
                lists.push_back(list);
                total += list.count;
            } else {
                CoTaskMemFree(list.entries);
            }
        }
    } catch (...) {
        PerformanceLog("EXCEPTION", "in %s", timer.Label().c_str());
    }
    *count = total;
    *entries = nullptr;
    if (lists.size() == 1) {
        *entries = lists.front().entries;
    } else if (lists.size() > 1) {
        *entries = MergedErrors(lists, total);
        if (!*entries) *count = 0;
    }
    return S_OK;
}
