// A stand-in for the pump-system object, for the tests of its callers: the
// local server (its status thread's polls, a slow poll, the scripting
// members' forwarding) and the method editor's configuration dialog (the
// option bits it passes to Identify). It answers IInstrument and IZolan;
// every object records its calls into one shared record, prefixed with the
// configuration it was identified with ("(none)" before). Operations the
// callers do not use answer E_NOTIMPL.
//
// The record's members other than the call list are set by the test before
// the objects run; Add, CallsBesidesPolls and Count lock, so polls may come
// from the status thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/com/ComObject.h"
#include "Platform/com/DispatchTable.h"
#include "Platform/thread/Event.h"
#include "TolkCommon/instrument/HostInterfaces.h"
#include "TolkCommon/instrument/ScriptingInterfaces.h"

namespace tolk::testing {

struct FakePumpRecord {
    std::mutex mutex;
    std::vector<std::string> calls;
    // What GetStatusDetail answers, and how long it takes on the clock (a
    // wait that only the clock's moving ends, a second at a time, so that a
    // test moving time from one deadline to the next finds the poll still
    // under way once it has started).
    std::string statusDetail = "<ZolanStatusDetail/>";
    bool answerText = true;
    uint32_t pollTimeMs = 0;
    Event neverSet{Event::ManualReset};
    int pollsStarted = 0;

    void Add(const std::string& call);
    // The calls other than status polls, which the status thread makes
    // whenever it is scheduled, also between a registration and its Identify.
    std::vector<std::string> CallsBesidesPolls();
    size_t Count(const std::string& call);
};

class FakePumpSystem : public ComObject<IInstrument, TableDispatch<IZolan>> {
public:
    explicit FakePumpSystem(FakePumpRecord& record) : m_record(record) {}

    // Records "<configuration> Identify <options in decimal>"; S_OK.
    HRESULT Identify(BSTR name, LONG options) override;
    // Records "<configuration> GetStatusDetail" once the poll time passed;
    // answers IDLE with errors and the record's status detail.
    HRESULT GetStatusDetail(_InstrStatus* state, bool* hasErrors, BSTR* detail) override;
    HRESULT get_statusDetail(BSTR*) override { return E_NOTIMPL; }
    HRESULT startRivokDiagnostics() override;
    HRESULT startIxtalDiagnostics(LONG module) override;
    // 42 seconds.
    HRESULT getInactivitySeconds(LONG* seconds) override;
    HRESULT identify(BSTR, LONG) override { return E_NOTIMPL; }

    HRESULT RetrieveMethod(BSTR*) override { return E_NOTIMPL; }
    HRESULT PrintMethod(BSTR, LONG, _InstrPrintType, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetupMethod(BSTR, bool, bool, LONG) override { return E_NOTIMPL; }
    HRESULT SupplyMethodParameters(LONG) override { return E_NOTIMPL; }
    HRESULT PrintMethodParameters(LONG, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT AtMethodConditions(bool*) override { return E_NOTIMPL; }
    HRESULT PrintFunction(LONG, LONG, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT RunFunctions(BSTR) override { return E_NOTIMPL; }
    HRESULT EnableRun(bool, float) override { return E_NOTIMPL; }
    HRESULT TriggerMethod() override { return E_NOTIMPL; }
    HRESULT Stop(LONG) override { return E_NOTIMPL; }
    HRESULT Describe(_InstrDescription*, SHORT*, IID**) override { return E_NOTIMPL; }
    HRESULT GetStatus(_InstrStatus*, bool*) override { return E_NOTIMPL; }
    HRESULT GetErrorInfo(LONG*, _InstrErrorInfo**) override { return E_NOTIMPL; }
    HRESULT ShowControlPanel(LONG) override { return E_NOTIMPL; }
    HRESULT GetPostRunReport(BSTR*) override { return E_NOTIMPL; }
    HRESULT PrintPostRunReport(LONG, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetConfiguration(LONG) override { return E_NOTIMPL; }
    HRESULT PrintConfiguration(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetFunctions(LONG*, _InstrFunction**) override { return E_NOTIMPL; }
    HRESULT GetInstrumentImages(LONG, LONG*, BSTR**) override { return E_NOTIMPL; }
    HRESULT Terminate() override { return E_NOTIMPL; }
    HRESULT RequestExclusive(LONG, bool*, LONG) override { return E_NOTIMPL; }
    HRESULT ReleaseExclusive() override { return E_NOTIMPL; }

protected:
    FakePumpRecord& Record() { return m_record; }

private:
    FakePumpRecord& m_record;
    std::string m_name = "(none)";
};

}  // namespace tolk::testing
