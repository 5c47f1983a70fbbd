// CVordelInstr: the pump-system server's COM object, class "Halvor.ZolanDLL.1"
// (in process, threading model "Both"). One object drives one pump system:
// it answers the host's IInstrument and IInstrumentData and the library's
// dual IZolan, and owns the system object and the system status document of
// the configuration it was identified with (both made by the first
// Identify, made anew when the configuration changed).
//
// QueryInterface answers ISupportErrorInfo, IMarshal (the free-threaded
// marshaler made at creation), IDispatch (IZolan's), IInstrument,
// IInstrumentData and IZolan; nothing else (not IInstrument2).
//
// The call frame of every IInstrument and IInstrumentData operation: the
// call timer (MethodTimer) holds the object lock for the whole call; the log
// category becomes "CVordelInstr <instance>" and the log name "oVordel:<op>"
// is logged at level 2; the work runs under the handlers of CallFrame.h;
// a negative result code enters the system's error list (ReportMethodResult).
// Every operation answers S_OK, also after a refusal or a failure, except
// Identify (S_FALSE when it handled an option bit) and EnableRun (S_FALSE
// when refused). A null out-pointer is logged as an E_POINTER failure.
//
// GetStatus, GetStatusDetail and GetErrorInfo do not wait for a status poll
// under way (another GetStatusDetail): they answer from the last completed
// one without the object lock (LastPollAnswers.h); the log name then ends
// in " (last poll)".
//
// The object counts itself into the shared status area of "Vordel_1" at
// construction (its instance number) and opens the valve-state area of the
// Brannock sample manager. Destroying an identified object whose system is
// not TERMINATED runs Terminate first.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/com/ComObject.h"
#include "Platform/com/ErrorInfo.h"
#include "Platform/files/FileVersion.h"
#include "Platform/ipc/NamedMutex.h"
#include "Platform/thread/RecursiveMutex.h"
#include "TolkCommon/instrument/HostInterfaces.h"
#include "TolkCommon/instrument/ScriptingInterfaces.h"
#include "TolkInstr/server/CallFrame.h"
#include "TolkInstr/server/LastPollAnswers.h"
#include "TolkInstr/server/StatusFileCheck.h"
#include "TolkInstr/server/VordelInstrStatusArea.h"

class CSharedMemory;
class CZolanSystem;
class CZolanStatusDocument;

// Identify's option bits (those of the host interface, HostInterfaces.h).
inline constexpr LONG kResetCommsBit = kIdentifyResetComms;
inline constexpr LONG kSuspendCommsBit = kIdentifySuspendComms;
inline constexpr LONG kResumeCommsBit = kIdentifyResumeComms;
inline constexpr LONG kSimulateBit = 2;

class CVordelInstr final : public tolk::ComObject<ISupportErrorInfo, IInstrument, IInstrumentData,
                                                  tolk::TableDispatch<IZolan>> {
public:
    // Makes an object and sets *object to its interface `iid`; fails with
    // the marshaler's error when the free-threaded marshaler cannot be made.
    static HRESULT Create(REFIID iid, void** object);

    HRESULT QueryInterface(REFIID iid, void** object) override;

    // ISupportErrorInfo: S_OK for IZolan only.
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;

    // IInstrument: run control.
    HRESULT Identify(BSTR configurationName, LONG options) override;
    HRESULT SetupMethod(BSTR methodXml, bool goToInitialConditions, bool flag, LONG value) override;
    HRESULT AtMethodConditions(bool* atConditions) override;
    HRESULT EnableRun(bool waitForWireTrigger, float runTimeMinutes) override;
    HRESULT TriggerMethod() override;
    HRESULT Stop(LONG reserved) override;
    HRESULT Terminate() override;
    HRESULT RequestExclusive(LONG value1, bool* granted, LONG value2) override;
    HRESULT ReleaseExclusive() override;
    // IInstrument: status.
    HRESULT GetStatusDetail(_InstrStatus* state, bool* hasErrors, BSTR* statusDetail) override;
    HRESULT GetStatus(_InstrStatus* state, bool* hasErrors) override;
    HRESULT GetErrorInfo(LONG* count, _InstrErrorInfo** entries) override;
    // IInstrument: method, print and describe operations. Describe copies
    // the system's description (zeroed without a system); PrintMethod
    // transforms with "Zolan-PrintMethod-r100.xsl" of the XML folder;
    // GetFunctions offers "Flow On" and "Flow Off", which RunFunctions runs
    // ("On" only in a runnable state, anything else stops the flow); the
    // calls of the pumps of outside servers go to the system object. The
    // control panel, post-run report, configuration text and instrument
    // images are not offered: they answer empty.
    HRESULT RetrieveMethod(BSTR* methodXml) override;
    HRESULT PrintMethod(BSTR methodXml, LONG reserved, _InstrPrintType printType,
                        BSTR* printedText) override;
    HRESULT SupplyMethodParameters(LONG value) override;
    HRESULT PrintMethodParameters(LONG value1, LONG value2, BSTR* text) override;
    HRESULT PrintFunction(LONG value1, LONG value2, LONG value3, BSTR* text) override;
    HRESULT RunFunctions(BSTR functionXml) override;
    HRESULT Describe(_InstrDescription* description, SHORT* count, IID** interfaces) override;
    HRESULT ShowControlPanel(LONG reserved) override;
    HRESULT GetPostRunReport(BSTR* report) override;
    HRESULT PrintPostRunReport(LONG reserved1, LONG reserved2, BSTR* text) override;
    HRESULT GetConfiguration(LONG reserved) override;
    HRESULT PrintConfiguration(LONG reserved, BSTR* text) override;
    HRESULT GetFunctions(LONG* count, _InstrFunction** functions) override;
    HRESULT GetInstrumentImages(LONG reserved, LONG* count, BSTR** images) override;

    // IInstrumentData: the channels of the pumps of outside servers, through
    // the system object; without one only the pointers are checked.
    HRESULT GetChannels(BSTR methodXml, LONG* count, _InstrChannelInfo** channels) override;
    HRESULT SpecifyChannels(LONG value1, LONG value2) override;
    HRESULT GetData(LONG channel, VARIANT* data, bool* more) override;
    HRESULT SetDataFormat(_InstrDataFormat format) override;

    // IZolan: statusDetail and identify go through the object's own
    // GetStatusDetail and Identify (answering S_OK whatever those answer);
    // the diagnostics starts run the programs beside this library and show
    // a box when one cannot start; getInactivitySeconds is obsolete and
    // answers 0. All answer S_OK.
    HRESULT get_statusDetail(BSTR* statusDetail) override;
    HRESULT startRivokDiagnostics() override;
    HRESULT startIxtalDiagnostics(LONG m) override;
    HRESULT getInactivitySeconds(LONG* seconds) override;
    HRESULT identify(BSTR configurationName, LONG desiredOptions) override;

    // The number this object took from the shared status area (0 when the
    // area's mutex stayed busy).
    uint32_t InstanceNumber() const { return m_instance; }

private:
    CVordelInstr();
    ~CVordelInstr() override;
    // The final construction step: aggregates the free-threaded marshaler.
    HRESULT MakeMarshaler();

    // Runs `work` in the call frame of the operation `operation` (its log
    // name is "oVordel:" and the operation); the outcome of the work.
    CallOutcome Call(const char* operation, Refusals refusals, const CallWork& work);
    // Runs `answer` under the frame's handlers without the object lock, for
    // a status question answered from the last completed poll.
    void AnswerFromLastPoll(const char* operation, const std::function<void()>& answer);
    // Enters a negative `code` into the system's error list (level 3) and
    // logs it; S_OK whatever the code.
    HRESULT ReportMethodResult(HRESULT code, const std::string& logName, const std::string& text);

    // Identify's steps.
    // Whether `options` held an option bit, handled here.
    bool HandleOptionBits(const std::string& logName, LONG options);
    void RebuildWhenConfigChanged();

    // The state guards: refuse without a system and in the listed states.
    CZolanSystem& SystemOrRefuse();
    void RunGuard();
    void StopGuard();
    void SetupGuard();

    // GetStatusDetail's steps.
    void ReadStatusFlags(const std::string& logName, bool& resetComms);
    bool BuildStatusDetail(BSTR* statusXml);
    bool MakeDocumentCurrent(bool multiPumps);
    // Writes the file unless it holds these bytes already; `fromDocument`:
    // the text is the document's own, so the document holds the file after.
    void WriteStatusFile(BSTR statusXml, bool fromDocument);
    // Whether the file at `path` holds `bytes` (read only when it is not the
    // version this object last saw); under the status-file mutex.
    bool StatusFileHolds(const std::string& path, const std::string& bytes);
    // Moves the first `count` entries of the error list into a new task
    // array; false when it cannot be allocated.
    bool HandOutErrors(const std::string& logName, LONG count, _InstrErrorInfo** entries);

    tolk::RecursiveMutex m_lock;
    CComPtr<IUnknown> m_marshaler;
    std::unique_ptr<CZolanSystem> m_system;
    std::unique_ptr<CZolanStatusDocument> m_statusDocument;
    float m_pressureFactor = 1.0f;
    // The category of the log lines: the construction's until the first
    // call, the calls' from then on.
    std::string m_category;
    std::string m_callCategory;
    std::unique_ptr<CSharedMemory> m_valveStates;
    uint32_t m_instance = 0;
    std::string m_configuration;
    int m_pumpIndex = -1;
    std::unique_ptr<tolk::NamedMutex> m_statusFileMutex;
    // The version of the status-detail file this object last read or wrote,
    // its bytes when known, and whether the document holds what it holds.
    tolk::FileVersion m_statusFile;
    std::optional<std::string> m_statusFileBytes;
    bool m_documentHoldsFile = false;
    StatusFileCheck m_statusFileCheck;
    bool m_hasErrors = false;
    CVordelInstrStatusArea m_statusArea;
    LastPollAnswers m_lastPoll;
};
