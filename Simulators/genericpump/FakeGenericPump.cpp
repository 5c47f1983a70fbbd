/*
 * Answers the instrument interfaces from a fixed script and logs each operation. An operation
 * first passes its CallLine to Record, which stores the line and runs the onCall hook; then it
 * checks its out-pointers and fills them from the script. The objects hold no answers of their
 * own: all of them point to one GenericPumpServer, where the poll position and the pending errors
 * move on under its mutex. MakeGenericPumpFactory ties new objects to that server, and
 * FakeGenericPumpRegistration publishes such a factory for as long as it lives.
 */
#include "Simulators/genericpump/FakeGenericPump.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Platform/com/ClassFactory.h"
#include "Platform/com/ComObject.h"
#include "Platform/com/TaskMemory.h"

namespace tolk::sim {
namespace {

// A new BSTR of the text; null for an absent one.
BSTR Answer(const std::optional<std::string>& text) {
    // An absent text and an empty one stay distinct: only a missing optional gives null, while ""
    // goes through BstrFromUtf8.
    return text ? BstrFromUtf8(*text) : nullptr;
}

// A task-memory copy of `items`, each made by `make`; null for none.
template <class Record, class Items, class Make>
Record* TaskArray(const Items& items, Make make) {
    // Null stands for both an empty list and a failed allocation. Callers therefore take their
    // count from the returned pointer, not from the list, so a null array is reported with a count
    // of 0.
    if (items.empty()) return nullptr;
    auto* array = static_cast<Record*>(CoTaskMemAlloc(items.size() * sizeof(Record)));
    if (!array) return nullptr;
    // The memory is raw and each element is filled by plain assignment, so Record must be a simple
    // C-style type. Texts that `make` allocates inside an element pass to the caller along with
    // the array.
    for (size_t i = 0; i < items.size(); ++i) array[i] = make(items[i]);
    return array;
}

class FakeGenericPump final : public ComObject<IInstrument2, IInstrumentData> {
public:
    explicit FakeGenericPump(std::shared_ptr<GenericPumpServer> server)
        : m_server(std::move(server)) {
        // Paired with the destructor's onDestroy: a server program can hold itself open here and
        // let go there, so both hooks must be set before the first object is made.
        if (m_server->onCreate) m_server->onCreate();
    }
    ~FakeGenericPump() override {
        // Runs before m_server is released, so the hook can still rely on the shared server.
        if (m_server->onDestroy) m_server->onDestroy();
    }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        // The base class is given only IInstrument2 and IInstrumentData, so the parent identifier
        // is answered here, with the reference the caller will release. This holds whether or not
        // the script offers IInstrument2.
        if (object && iid == IID_IInstrument) {
            *object = static_cast<IInstrument*>(this);
            AddRef();
            return S_OK;
        }
        // The refusal has to come before the base class is asked, because IInstrument2 is one of
        // the interfaces it is given. The out-pointer is cleared, as COM expects of a failed
        // query.
        if (object && iid == IID_IInstrument2 && !m_server->script.instrument2) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        return ComObject::QueryInterface(iid, object);
    }

    HRESULT Identify(BSTR name, LONG options) override {
        Record(CallLine("Identify").Text(name).Number(options));
        return S_OK;
    }
    HRESULT RetrieveMethod(BSTR* method) override {
        Record(CallLine("RetrieveMethod").Out(method));
        return Fill(method, m_server->script.method);
    }
    HRESULT PrintMethod(BSTR methodXml, LONG reserved, _InstrPrintType printType,
                        BSTR* text) override {
        Record(
            CallLine("PrintMethod").Text(methodXml).Number(reserved).Number(printType).Out(text));
        return Fill(text, m_server->script.printed);
    }
    HRESULT SetupMethod(BSTR methodXml, bool goToInitial, bool flag, LONG value) override {
        Record(CallLine("SetupMethod").Text(methodXml).Flag(goToInitial).Flag(flag).Number(value));
        return S_OK;
    }
    HRESULT SupplyMethodParameters(LONG value) override {
        Record(CallLine("SupplyMethodParameters").Number(value));
        return S_OK;
    }
    HRESULT PrintMethodParameters(LONG value1, LONG value2, BSTR* text) override {
        Record(CallLine("PrintMethodParameters").Number(value1).Number(value2).Out(text));
        return Fill(text, m_server->script.printed);
    }
    HRESULT AtMethodConditions(bool* atConditions) override {
        Record(CallLine("AtMethodConditions").Out(atConditions));
        // The check follows Record on purpose: a call with a null pointer still leaves its line,
        // here AtMethodConditions(null), before it fails.
        if (!atConditions) return E_POINTER;
        *atConditions = true;
        return S_OK;
    }
    HRESULT PrintFunction(LONG value1, LONG value2, LONG value3, BSTR* text) override {
        Record(CallLine("PrintFunction").Number(value1).Number(value2).Number(value3).Out(text));
        return Fill(text, m_server->script.printed);
    }
    HRESULT RunFunctions(BSTR functionXml) override {
        Record(CallLine("RunFunctions").Text(functionXml));
        return S_OK;
    }
    HRESULT EnableRun(bool waitForWireTrigger, float runTime) override {
        Record(CallLine("EnableRun").Flag(waitForWireTrigger).Real(runTime));
        // S_FALSE is a success code, so a caller that tests only SUCCEEDED does not notice the
        // refusal; it has to compare with S_OK.
        return m_server->script.refuseRun ? S_FALSE : S_OK;
    }
    HRESULT TriggerMethod() override {
        Record(CallLine("TriggerMethod"));
        return S_OK;
    }
    HRESULT Stop(LONG reserved) override {
        Record(CallLine("Stop").Number(reserved));
        return S_OK;
    }
    HRESULT Describe(_InstrDescription* description, SHORT* count, IID** interfaces) override {
        Record(CallLine("Describe").Out(description).Out(count).Out(interfaces));
        if (!description || !count || !interfaces) return E_POINTER;
        *description = _InstrDescription{};
        description->fullName = BstrFromUtf8("Fake generic pump");
        description->shortName = BstrFromUtf8("Generic");
        // The process id as serial number lets a client tell which process answered, for instance
        // whether two objects live in the same server program.
        description->serialNumber = BstrFromUtf8(std::to_string(::getpid()));
        description->hostClass = 3;
        description->flags[0] = true;
        // The list follows the script just as QueryInterface does: one identifier by default, two
        // with instrument2 on. IInstrumentData is not listed, although the class implements it.
        std::vector<IID> offered{IID_IInstrument};
        if (m_server->script.instrument2) offered.push_back(IID_IInstrument2);
        *interfaces = TaskArray<IID>(offered, [](const IID& iid) { return iid; });
        *count = *interfaces ? static_cast<SHORT>(offered.size()) : 0;
        return S_OK;
    }
    HRESULT GetStatusDetail(_InstrStatus* state, bool* hasErrors, BSTR* statusDetail) override {
        Record(CallLine("GetStatusDetail").Out(state).Out(hasErrors).Out(statusDetail));
        if (!state || !hasErrors || !statusDetail) return E_POINTER;
        Poll(*state, *hasErrors);
        *statusDetail = Answer(m_server->script.statusDetail);
        return S_OK;
    }
    HRESULT GetStatus(_InstrStatus* state, bool* hasErrors) override {
        Record(CallLine("GetStatus").Out(state).Out(hasErrors));
        if (!state || !hasErrors) return E_POINTER;
        Poll(*state, *hasErrors);
        return S_OK;
    }
    HRESULT GetErrorInfo(LONG* count, _InstrErrorInfo** entries) override {
        Record(CallLine("GetErrorInfo").Out(count).Out(entries));
        if (!count || !entries) return E_POINTER;
        // Held over copy, count and clear together, so two objects asking at once cannot both
        // receive the same entries or drop one between the steps. Record has already returned by
        // then, so the hook runs outside this lock.
        std::lock_guard lock(m_server->mutex);
        *entries =
            TaskArray<_InstrErrorInfo>(m_server->pendingErrors, [](const GenericPumpError& e) {
                return _InstrErrorInfo{static_cast<_eInstrAlarmLevel>(e.level), e.code,
                                       BstrFromUtf8(e.text)};
            });
        *count = *entries ? static_cast<LONG>(m_server->pendingErrors.size()) : 0;
        // Entries are handed out once. With two scripted errors the first call answers 2 entries,
        // and the next one null and 0.
        m_server->pendingErrors.clear();
        return S_OK;
    }
    HRESULT ShowControlPanel(LONG reserved) override {
        Record(CallLine("ShowControlPanel").Number(reserved));
        return S_OK;
    }
    HRESULT GetPostRunReport(BSTR* report) override {
        Record(CallLine("GetPostRunReport").Out(report));
        return Fill(report, m_server->script.printed);
    }
    HRESULT PrintPostRunReport(LONG reserved1, LONG reserved2, BSTR* text) override {
        Record(CallLine("PrintPostRunReport").Number(reserved1).Number(reserved2).Out(text));
        return Fill(text, m_server->script.printed);
    }
    HRESULT GetConfiguration(LONG reserved) override {
        Record(CallLine("GetConfiguration").Number(reserved));
        return S_OK;
    }
    HRESULT PrintConfiguration(LONG reserved, BSTR* text) override {
        Record(CallLine("PrintConfiguration").Number(reserved).Out(text));
        return Fill(text, m_server->script.printed);
    }
    HRESULT GetFunctions(LONG* count, _InstrFunction** functions) override {
        Record(CallLine("GetFunctions").Out(count).Out(functions));
        if (!count || !functions) return E_POINTER;
        // Read without the lock: the script is const for the whole life of the server, unlike the
        // poll count and the pending errors.
        const auto& offered = m_server->script.functions;
        *functions = TaskArray<_InstrFunction>(offered, [](const GenericPumpFunction& f) {
            return _InstrFunction{f.id, BstrFromUtf8(f.name), BstrFromUtf8(f.functionXml), {}};
        });
        *count = *functions ? static_cast<LONG>(offered.size()) : 0;
        return S_OK;
    }
    HRESULT GetInstrumentImages(LONG reserved, LONG* count, BSTR** images) override {
        Record(CallLine("GetInstrumentImages").Number(reserved).Out(count).Out(images));
        if (!count || !images) return E_POINTER;
        const auto& offered = m_server->script.images;
        *images =
            TaskArray<BSTR>(offered, [](const std::string& text) { return BstrFromUtf8(text); });
        *count = *images ? static_cast<LONG>(offered.size()) : 0;
        return S_OK;
    }
    HRESULT Terminate() override {
        Record(CallLine("Terminate"));
        return S_OK;
    }
    HRESULT RequestExclusive(LONG value1, bool* granted, LONG value2) override {
        Record(CallLine("RequestExclusive").Number(value1).Out(granted).Number(value2));
        if (!granted) return E_POINTER;
        *granted = true;
        return S_OK;
    }
    HRESULT ReleaseExclusive() override {
        Record(CallLine("ReleaseExclusive"));
        return S_OK;
    }

    HRESULT GetChannels(BSTR methodXml, LONG* count, _InstrChannelInfo** channels) override {
        Record(CallLine("GetChannels").Text(methodXml).Out(count).Out(channels));
        if (!count || !channels) return E_POINTER;
        const auto& offered = m_server->script.channels;
        *channels =
            TaskArray<_InstrChannelInfo>(offered, [](const _InstrChannelInfo& c) { return c; });
        *count = *channels ? static_cast<LONG>(offered.size()) : 0;
        return S_OK;
    }
    HRESULT SpecifyChannels(LONG value1, LONG value2) override {
        Record(CallLine("SpecifyChannels").Number(value1).Number(value2));
        return S_OK;
    }
    HRESULT GetData(LONG channel, VARIANT* data, bool* more) override {
        Record(CallLine("GetData").Number(channel).Out(data).Out(more));
        if (!data || !more) return E_POINTER;
        // The caller's VARIANT is treated as uninitialised storage: it is reset without freeing
        // earlier contents, and then set.
        VariantInit(data);
        data->vt = VT_I4;
        // The data is the channel number itself, so a client can check that the answer belongs to
        // its request: channel 5 gives a VT_I4 of 5. With `more` false, one call per channel is
        // enough.
        data->lVal = channel;
        *more = false;
        return S_OK;
    }
    HRESULT SetDataFormat(_InstrDataFormat format) override {
        Record(CallLine("SetDataFormat").Number(format));
        return S_OK;
    }

private:
    // Must come first in every operation, before any pointer check or lock. The hook gets the text
    // before the first parenthesis: "EnableRun(false, 2.5)" gives "EnableRun". The line is stored
    // before the hook runs, so it survives a hook that ends the process, and a hook that never
    // returns holds neither the record's lock nor the server's.
    void Record(CallLine line) {
        std::string text = line.Done();
        m_server->record.Add(text);
        if (m_server->onCall) m_server->onCall(text.substr(0, text.find('(')));
    }
    // Shared ending of the operations that answer a single text. An absent text is still a
    // success: the caller gets S_OK and a null BSTR.
    static HRESULT Fill(BSTR* out, const std::optional<std::string>& text) {
        if (!out) return E_POINTER;
        *out = Answer(text);
        return S_OK;
    }
    // The state of the next poll; the last scripted one repeats.
    void Poll(_InstrStatus& state, bool& hasErrors) {
        // GetStatus and GetStatusDetail, from any object of the server, step through the same
        // list, so the count must be read and advanced under the lock.
        std::lock_guard lock(m_server->mutex);
        const auto& states = m_server->script.states;
        // With the states IDLE and RUNNING, polls 0, 1 and 2 pick indexes 0, 1 and 1. The list
        // must hold at least one state, or size() - 1 would wrap around; the default script and
        // the parser both see to that.
        state = states[std::min(m_server->polls++, states.size() - 1)];
        hasErrors = m_server->script.hasErrors;
    }

    // Shared ownership: an object that a client still holds keeps script and record alive after
    // the registration is gone.
    std::shared_ptr<GenericPumpServer> m_server;
};

}  // namespace

CComPtr<IClassFactory> MakeGenericPumpFactory(std::shared_ptr<GenericPumpServer> server) {
    // The lambda holds its own reference to the server, so the factory can outlive the caller's
    // pointer, and each object it creates joins the same shared state.
    return CComPtr<IClassFactory>(new ClassFactory([server](REFIID iid, void** object) {
        return CreateComObject<FakeGenericPump>(iid, object, server);
    }));
}

FakeGenericPumpRegistration::FakeGenericPumpRegistration(REFCLSID clsid, GenericPumpScript script,
                                                         std::string recordPath)
    : m_server(std::make_shared<GenericPumpServer>(std::move(script), std::move(recordPath))) {
    // A failure is not thrown but kept for Result(), which a caller should check before creating
    // objects. REGCLS_MULTIPLEUSE lets this one registration serve any number of creations.
    m_result = CoRegisterClassObject(clsid, MakeGenericPumpFactory(m_server), CLSCTX_LOCAL_SERVER,
                                     REGCLS_MULTIPLEUSE, &m_cookie);
}

FakeGenericPumpRegistration::~FakeGenericPumpRegistration() {
    // The cookie means something only after a successful registration. Revoking stops new
    // creations; existing objects go on with their own reference to the server.
    if (SUCCEEDED(m_result)) CoRevokeClassObject(m_cookie);
}

}  // namespace tolk::sim
