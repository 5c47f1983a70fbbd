// A stand-in for the pump-system object where the tests must see or time
// each call the local server makes (the status thread's polls, a slow poll,
// the scripting members' forwarding), which the real object does not show.
// Registered in the test's process as the class "Halvor.ZolanDLL.1", it
// answers IInstrument and IZolan; every object records its calls into the
// one shared record, prefixed with the configuration it was identified with.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Platform/com/ClassObjects.h"
#include "Platform/text/Format.h"
#include "Platform/thread/Event.h"
#include "TolkCommon/instrument/HostInterfaces.h"
#include "TolkCommon/instrument/ScriptingInterfaces.h"
#include "TolkInstr/server/ZolanClass.h"

namespace tolk::testing {

struct FakePumpRecord {
    std::mutex mutex;
    std::vector<std::string> calls;
    // What GetStatusDetail answers, and how long it takes on the clock (a
    // wait that only the clock's moving ends).
    std::string statusDetail = "<ZolanStatusDetail/>";
    bool answerText = true;
    uint32_t pollTimeMs = 0;
    Event neverSet{Event::ManualReset};
    int pollsStarted = 0;

    void Add(const std::string& call) {
        std::lock_guard guard(mutex);
        calls.push_back(call);
    }
    // The calls other than status polls, which the status thread makes
    // whenever it is scheduled, also between a registration and its Identify.
    std::vector<std::string> CallsBesidesPolls() {
        std::lock_guard guard(mutex);
        std::vector<std::string> others;
        for (const std::string& c : calls) {
            if (!c.ends_with(" GetStatusDetail")) others.push_back(c);
        }
        return others;
    }
    size_t Count(const std::string& call) {
        std::lock_guard guard(mutex);
        size_t n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }
};

class FakePumpSystem final : public ComObject<IInstrument, TableDispatch<IZolan>> {
public:
    explicit FakePumpSystem(FakePumpRecord& record) : m_record(record) {}

    HRESULT Identify(BSTR name, LONG options) override {
        m_name = BstrToUtf8(name);
        m_record.Add(Format("%s Identify %ld", m_name.c_str(), static_cast<long>(options)));
        return S_OK;
    }
    HRESULT GetStatusDetail(_InstrStatus* state, bool* hasErrors, BSTR* detail) override {
        {
            std::lock_guard guard(m_record.mutex);
            ++m_record.pollsStarted;
        }
        if (m_record.pollTimeMs > 0) m_record.neverSet.Wait(m_record.pollTimeMs);
        m_record.Add(m_name + " GetStatusDetail");
        *state = INSTR_IDLE;
        *hasErrors = true;
        *detail = m_record.answerText ? BstrFromUtf8(m_record.statusDetail) : nullptr;
        return S_OK;
    }
    HRESULT get_statusDetail(BSTR*) override { return E_NOTIMPL; }
    HRESULT startRivokDiagnostics() override {
        m_record.Add(m_name + " startRivokDiagnostics");
        return S_OK;
    }
    HRESULT startIxtalDiagnostics(LONG m) override {
        m_record.Add(Format("%s startIxtalDiagnostics %ld", m_name.c_str(), static_cast<long>(m)));
        return S_OK;
    }
    HRESULT getInactivitySeconds(LONG* seconds) override {
        *seconds = 42;
        return S_OK;
    }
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

private:
    FakePumpRecord& m_record;
    std::string m_name = "(none)";
};

// Registers FakePumpSystem as the pump-system class of this process while
// it lives; its objects share `record`.
class FakePumpSystemClass {
public:
    explicit FakePumpSystemClass(FakePumpRecord& record) {
        CComPtr<IClassFactory> factory(new ClassFactory([&record](REFIID iid, void** object) {
            return CreateComObject<FakePumpSystem>(iid, object, record);
        }));
        CoRegisterClassObject(CLSID_Zolan, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                              &m_cookie);
    }
    ~FakePumpSystemClass() { CoRevokeClassObject(m_cookie); }
    FakePumpSystemClass(const FakePumpSystemClass&) = delete;
    FakePumpSystemClass& operator=(const FakePumpSystemClass&) = delete;

private:
    DWORD m_cookie = 0;
};

}  // namespace tolk::testing
