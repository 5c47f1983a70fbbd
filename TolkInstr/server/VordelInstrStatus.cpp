// The host's status operations: GetStatus (stored state), GetStatusDetail
// (the status poll, which writes the status-detail file) and GetErrorInfo;
// while a poll is under way the three answer from the last completed one.
//
// The status-detail file "Zolan-StatusDetail-~Current.xml" lies in the XML
// folder below "HTMLDirectory"; it is replaced whole (a new file beside it,
// renamed over it) under the machine-wide mutex "ZOLANSTATUSFILELOCK"
// (3000 ms), which also covers the reading of the file for the merge of
// several pump configurations. A busy mutex or an empty "HTMLDirectory"
// leaves the file as it is, and so does a text equal to the file's.
//
// Only a regular file is read or replaced there: anything else at the path
// is left alone, and the poll goes on without the file (StatusFileCheck).
//
// The object remembers the version of the file that it last read or wrote.
// The document is read from the file again only when the file is no longer
// the version the document holds: another process or object wrote it.
#include <cstring>
#include <string_view>

#include "Platform/com/ComError.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/files/Files.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/instrument/InstrumentDocument.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkInstr/server/ValveStateArea.h"
#include "TolkInstr/server/VordelInstr.h"
#include "TolkInstr/status/ZolanStatusDocument.h"
#include "TolkInstr/system/ZolanSystem.h"

namespace {

constexpr const char* kStatusFileName = "Zolan-StatusDetail-~Current.xml";
constexpr uint32_t kStatusFileLockMs = 3000;
// More than any status-detail text: a larger file is not the poll's.
constexpr size_t kStatusFileBound = 16u << 20;

int MultiPumps() {
    return GetRegistryInt("Software\\Dunmere\\Vozodo", "MultiPumps", 1, 0);
}

bool SameText(BSTR a, BSTR b) {
    return std::u16string_view(a ? a : u"", SysStringLen(a)) ==
           std::u16string_view(b ? b : u"", SysStringLen(b));
}

}  // namespace

HRESULT CVordelInstr::GetStatus(_InstrStatus* state, bool* hasErrors) {
    std::unique_lock<tolk::RecursiveMutex> objectLock;
    if (m_lastPoll.PollUnderWayElseLock(m_lock, objectLock)) {
        AnswerFromLastPoll("GetStatus", [&] {
            if (!state || !hasErrors) throw ComError(E_POINTER);
            m_lastPoll.Status(state, hasErrors);
        });
        return S_OK;
    }
    Call("GetStatus", Refusals::Logged, [&](std::string&) -> HRESULT {
        if (!state || !hasErrors) throw ComError(E_POINTER);
        *state = INSTR_UNKNOWN;
        *hasErrors = false;
        if (m_system) *state = m_system->GetInstrStatus();
        *hasErrors = m_hasErrors;
        return S_OK;
    });
    return S_OK;
}

void CVordelInstr::ReadStatusFlags(const std::string& logName, bool& resetComms) {
    const bool took = m_statusArea.Lock(true);
    resetComms = m_statusArea.IsResetComms(nullptr);
    const bool suspended = m_statusArea.IsSuspended(nullptr);
    if (took) m_statusArea.Unlock(false);
    if (suspended)
        DiagnosticLog(DiagEvent, m_category.c_str(), "%s%s", logName.c_str(), "(suspended)");
}

HRESULT CVordelInstr::GetStatusDetail(_InstrStatus* state, bool* hasErrors, BSTR* statusDetail) {
    const bool ours = m_lastPoll.BeginPoll();
    if (!ours && m_lastPoll.HasCompletedPoll()) {
        AnswerFromLastPoll("GetStatusDetail", [&] {
            if (!state || !hasErrors || !statusDetail) throw ComError(E_POINTER);
            m_lastPoll.Poll(state, hasErrors, statusDetail);
        });
        return S_OK;
    }
    // With no completed poll to answer from, this call polls after the one
    // under way, as any call waits for the object lock.
    struct PollEnd {
        LastPollAnswers& answers;
        bool ours;
        ~PollEnd() {
            if (ours) answers.EndPoll();
        }
    } pollEnd{m_lastPoll, ours};
    Call("GetStatusDetail", Refusals::Logged, [&](std::string&) -> HRESULT {
        const char* logName = "oVordel:GetStatusDetail";
        bool resetComms = false;
        ReadStatusFlags(logName, resetComms);
        if (!state || !hasErrors || !statusDetail) throw ComError(E_POINTER);
        *state = INSTR_UNKNOWN;
        *hasErrors = false;
        *statusDetail = nullptr;
        if (resetComms) {
            *state = INSTR_NOTFOUND;
            m_hasErrors = true;
            *hasErrors = true;
            m_statusArea.SetResetComms(false, nullptr);
            m_lastPoll.KeepPoll(INSTR_NOTFOUND, true, nullptr);
            Refuse("Reset Comms");
        }
        if (m_system) {
            *state = m_system->GetInstrStatus();
            if (*state == INSTR_FAILED) {
                DiagnosticLog(DiagDebug, logName, "Called with system in FAILED state");
                *hasErrors = true;
            } else {
                bool errors = false;
                *state = m_system->GetStatus(&errors);
                m_hasErrors = errors;
                *hasErrors = errors;
            }
        }
        HRESULT result = S_OK;
        if (!BuildStatusDetail(statusDetail)) {
            SysFreeString(*statusDetail);
            *statusDetail = nullptr;
            result = E_FAIL;
            DiagnosticLog(DiagDebug, "Error", "GetStatusDetail failed on XML");
        }
        DiagnosticLog(DiagDebug, "StatusDetail",
                      "GetStatusDetail() returning bHasErrors=%s, state=%s",
                      *hasErrors ? "yes" : "no", InstrumentObjectCommon::StrInstrStatus(*state));
        m_lastPoll.KeepPoll(*state, *hasErrors, *statusDetail);
        return result;
    });
    return S_OK;
}

bool CVordelInstr::BuildStatusDetail(BSTR* statusXml) {
    if (!m_statusDocument) return false;
    try {
        DiagnosticLog(DiagDebug, "DEBUG", "GetStatusDetailAsXML: %s, muxIndex=%d",
                      m_configuration.c_str(), m_pumpIndex);
        m_statusDocument->SetPumpIndex(m_configuration.c_str(), m_pumpIndex);
        const bool multiPumps = MultiPumps() > 1;
        if (!MakeDocumentCurrent(multiPumps)) {
            // A path that cannot be used fails no poll: the answer then holds
            // no detail, and the log has said why.
            return !m_statusFileCheck.Usable(
                tolk::JoinPath(InstrumentXmlFolder(), kStatusFileName));
        }
        m_statusDocument->SetPressureUnits(m_pressureFactor);
        if (!multiPumps) {
            for (int slot : {0, 1}) {
                const int headSize = m_system->GetHeadSize(slot);
                if (headSize > 0) m_statusDocument->SetFennickHeadSize(slot, headSize);
            }
        } else if (const int headSize = m_system->GetHeadSize(0); headSize > 0) {
            m_statusDocument->SetFennickHeadSize(m_pumpIndex, headSize);
        }
        // The walk has read the modules: the records come from what it read.
        m_system->GetSystemDetailedStatus(*m_statusDocument, false);
        if (m_valveStates) CopyValveStates(*m_valveStates, *m_statusDocument);
        m_statusDocument->CopyIntoXML();
        // Polls between which no value changed write out the same text.
        tolk::XmlDocument dom = m_statusDocument->GetDomPtr();
        if (dom) dom.RememberXml();
        m_statusDocument->GenerateXML(statusXml, dom);
        const CComBSTR generated(*statusXml);
        m_system->AppendGenericInstrumentStatusXML(statusXml);
        WriteStatusFile(*statusXml, SameText(generated, *statusXml));
        return true;
    } catch (...) {
        DiagnosticLog(DiagDebug, "Error", "Exception in GetStatusDetailAsXML");
        return false;
    }
}

bool CVordelInstr::MakeDocumentCurrent(bool multiPumps) {
    if (!m_system) return false;
    auto loadFile = [this] {
        tolk::NamedMutexHold hold(m_statusFileMutex.get(), kStatusFileLockMs);
        if (!hold.Held()) return false;
        const std::string path = tolk::JoinPath(InstrumentXmlFolder(), kStatusFileName);
        if (!m_statusFileCheck.Usable(path)) return false;
        if (m_documentHoldsFile && m_statusDocument->GetDomPtr() && m_statusFile.IsCurrent(path))
            return true;
        // Taken before the read: a later version is read again next time.
        m_statusFile.Take(path);
        m_statusFileBytes.reset();
        m_documentHoldsFile = m_statusDocument->LoadFromXML(kStatusFileName);
        if (!m_documentHoldsFile) m_statusFile.Forget();
        return m_documentHoldsFile;
    };
    if (multiPumps && loadFile()) return true;
    if (m_statusDocument->GetDomPtr()) return true;
    return loadFile();
}

void CVordelInstr::WriteStatusFile(BSTR statusXml, bool fromDocument) {
    m_documentHoldsFile = false;
    if (GetRegistryString(kInstrumentsRegistryKey, "HTMLDirectory", "", 0).empty()) return;
    tolk::NamedMutexHold hold(m_statusFileMutex.get(), kStatusFileLockMs);
    std::string folder;
    if (!hold.Held() || !GetXMLPath(folder)) return;
    const std::string path = tolk::JoinPath(folder, kStatusFileName);
    if (!m_statusFileCheck.Usable(path)) return;
    const std::string bytes = tolk::Utf16ToUtf8(statusXml ? statusXml : u"");
    if (!StatusFileHolds(path, bytes)) {
        if (!InstrumentDocument::WriteXMLFile(folder.c_str(), path.c_str(), statusXml)) {
            m_statusFile.Forget();
            return;
        }
        m_statusFile.Take(path);
        m_statusFileBytes = bytes;
    }
    // Whether the document holds the file is looked at again before it is
    // used, against the file at the folder of that moment.
    m_documentHoldsFile = fromDocument;
}

bool CVordelInstr::StatusFileHolds(const std::string& path, const std::string& bytes) {
    if (!m_statusFile.IsCurrent(path) || !m_statusFileBytes) {
        std::string read;
        m_statusFileBytes.reset();
        if (!m_statusFile.Take(path) || !tolk::ReadRegularFile(path, kStatusFileBound, read))
            return false;
        m_statusFileBytes = std::move(read);
    }
    return *m_statusFileBytes == bytes;
}

HRESULT CVordelInstr::GetErrorInfo(LONG* count, _InstrErrorInfo** entries) {
    std::unique_lock<tolk::RecursiveMutex> objectLock;
    if (m_lastPoll.PollUnderWayElseLock(m_lock, objectLock)) {
        AnswerFromLastPoll("GetErrorInfo", [&] {
            if (!count || !entries) throw ComError(E_POINTER);
            m_lastPoll.HandOutErrors(count, entries);
        });
        return S_OK;
    }
    Call("GetErrorInfo", Refusals::Unhandled, [&](std::string&) -> HRESULT {
        if (!count || !entries) throw ComError(E_POINTER);
        *entries = nullptr;
        *count = 0;
        int held = 0;
        if (m_system) m_system->GetErrorInfo(&held);
        if (held > 0 && !HandOutErrors("oVordel:GetErrorInfo", held, entries)) return S_OK;
        *count = held;
        return S_OK;
    });
    return S_OK;
}

bool CVordelInstr::HandOutErrors(const std::string& logName, LONG count,
                                 _InstrErrorInfo** entries) {
    auto* records = static_cast<_InstrErrorInfo*>(CoTaskMemAlloc(sizeof(_InstrErrorInfo) * count));
    if (!records) return false;
    m_system->TakeAlarms(count, records);
    for (LONG i = 0; i < count; ++i) {
        DiagnosticLog(DiagDebug, logName.c_str(), "Returning %d. \"%.80s\" (id=%d,level=%d)", i,
                      tolk::BstrToUtf8(records[i].text).c_str(), records[i].code, records[i].level);
    }
    *entries = records;
    return true;
}
