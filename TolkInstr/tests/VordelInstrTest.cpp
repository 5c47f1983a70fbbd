// The pump-system COM object's identity and the frame of its operations.
#include <filesystem>

#include "BuildTreePaths.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/InprocServer.h"
#include "Platform/com/Marshal.h"
#include "Platform/registry/RegistryKey.h"
#include "TolkCommon/services/DiagnosticTimers.h"
#include "TolkInstr/server/ZolanClass.h"
#include "TolkInstr/tests/VordelInstrFixture.h"

namespace tolk::testing {
namespace {

// Looks up an exported function of the built library by name and calls it as one that takes no
// arguments and returns an HRESULT. The pointer starts as null, so a failed lookup gives E_FAIL to
// the caller's assertion instead of a call through null.
HRESULT CallEntry(const char* name) {
    void* entry = nullptr;
    EXPECT_EQ(FindInprocServerEntry(TolkInstr_PATH, name, entry), S_OK);
    return entry != nullptr ? reinterpret_cast<HRESULT (*)()>(entry)() : E_FAIL;
}

TEST_F(VordelInstrTest, CreatedByProgIdFromTheRegisteredLibrary) {
    // Registration comes first because the ProgID and class lookups below read what it writes.
    // After DllUnregisterServer at the end, the same ProgID gives CO_E_CLASSSTRING.
    ASSERT_EQ(CallEntry("DllRegisterServer"), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(kZolanProgId, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Zolan);
    // This overwrites clsid, so the CoCreateInstance below creates the class found under this
    // second ProgID.
    EXPECT_EQ(CLSIDFromProgID(u"Halvor.ZolanDLL", &clsid), S_OK);
    std::string library;
    ASSERT_EQ(FindInprocServer(CLSID_Zolan, library), S_OK);
    EXPECT_EQ(library, TolkInstr_PATH);
    RegistryKey key;
    RegistryValue value;
    ASSERT_EQ(RegistryKey::Open(ClassKeyPath(CLSID_Zolan) + "\\InprocServer32", key),
              RegistryStatus::Ok);
    ASSERT_EQ(key.QueryValue("ThreadingModel", value), RegistryStatus::Ok);
    EXPECT_EQ(value.Text(), "Both");
    EXPECT_EQ(RegistryKey::Open(ClassKeyPath(CLSID_Zolan) + "\\Programmable", key),
              RegistryStatus::Ok);

    CComPtr<IInstrument> object;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<IInstrument>(),
                               reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_EQ(Identify(object), S_OK);

    // The object is still held here, and unregistering is expected to succeed all the same.
    ASSERT_EQ(CallEntry("DllUnregisterServer"), S_OK);
    EXPECT_EQ(CLSIDFromProgID(kZolanProgId, &clsid), CO_E_CLASSSTRING);
}

TEST_F(VordelInstrTest, AnswersItsInterfacesAndTheMarshalerOnly) {
    CComPtr<IInstrument> object = Create();
    const struct {
        IID iid;
        HRESULT answer;
    } cases[] = {
        {IID_IUnknown, S_OK},
        {IID_ISupportErrorInfo, S_OK},
        {IID_IMarshal, S_OK},
        {IID_IDispatch, S_OK},
        {IID_IInstrument, S_OK},
        {IID_IInstrumentData, S_OK},
        {IID_IZolan, S_OK},
        {IID_IInstrument2, E_NOINTERFACE},
        {IID_IClassFactory, E_NOINTERFACE},
    };
    for (const auto& c : cases) {
        // One IUnknown pointer serves for each row, since every COM interface starts with the
        // IUnknown methods and only Release is called through it.
        IUnknown* answered = nullptr;
        EXPECT_EQ(object->QueryInterface(c.iid, reinterpret_cast<void**>(&answered)), c.answer)
            << GuidToString(c.iid);
        // A successful QueryInterface adds a reference that this loop owns. The pointer stays null
        // for the refused interfaces.
        if (answered) answered->Release();
    }
    // The marshaler's interface leads back to the object.
    CComPtr<IMarshal> marshal;
    ASSERT_EQ(object->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
    CComPtr<IInstrument> back;
    ASSERT_EQ(marshal->QueryInterface(IID_IInstrument, reinterpret_cast<void**>(&back)), S_OK);
    // Equal pointers show that the marshaler passes QueryInterface on to the object and is not a
    // separate object with an identity of its own.
    EXPECT_EQ(back.p, object.p);

    CComPtr<ISupportErrorInfo> errorInfo;
    ASSERT_EQ(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&errorInfo)),
              S_OK);
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IZolan), S_OK);
    // Rich error information is promised for IID_IZolan alone among the four interfaces asked
    // about. The other three get S_FALSE, which is a success code, so a check with SUCCEEDED would
    // not tell them apart.
    for (const IID& other : {IID_IInstrument, IID_IInstrumentData, IID_IDispatch})
        EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(other), S_FALSE);
}

TEST_F(VordelInstrTest, BeforeIdentifyOperationsRefuseWithoutAnErrorEntry) {
    CComPtr<IInstrument> object = Create();
    // EnableRun is the one call of this group that shows the refusal in its result. The others
    // answer S_OK, so the log is where a refusal can be seen.
    EXPECT_EQ(object->EnableRun(false, 5.0f), S_FALSE);
    EXPECT_EQ(object->TriggerMethod(), S_OK);
    EXPECT_EQ(Setup(object, "<ZolanMethod/>"), S_OK);
    EXPECT_EQ(object->Stop(0), S_OK);
    EXPECT_EQ(object->Terminate(), S_OK);
    // Five operations ran but the text is expected three times, so not each of them logs it. A
    // change to which operations need a system changes this number.
    EXPECT_EQ(LogCount("Failed: System was not created"), 3u);
    EXPECT_FALSE(LogHas("oVordel:Stop failed"));
    EXPECT_EQ(StoredState(object), INSTR_UNKNOWN);
    const Poll poll = PollOnce(object);
    EXPECT_EQ(poll.state, INSTR_UNKNOWN);
    EXPECT_TRUE(poll.nullXml);
    // The refusals go to the log only; the list a host reads through GetErrorInfo stays empty.
    EXPECT_TRUE(TakeErrors(object).empty());
    // Exclusive access is granted even though no system exists yet.
    bool granted = false;
    EXPECT_EQ(object->RequestExclusive(1, &granted, 2), S_OK);
    EXPECT_TRUE(granted);
}

TEST_F(VordelInstrTest, NullOutPointerIsLoggedAndAnsweredWithSuccess) {
    CComPtr<IInstrument> object = Create();
    bool errors = false;
    BSTR xml = nullptr;
    // Each call passes one null out pointer and keeps the others valid. The host gets S_OK, while
    // the log records 0x80004003, which is E_POINTER.
    EXPECT_EQ(object->GetStatus(nullptr, &errors), S_OK);
    EXPECT_EQ(object->GetStatusDetail(nullptr, &errors, &xml), S_OK);
    EXPECT_EQ(object->AtMethodConditions(nullptr), S_OK);
    LONG count = 0;
    EXPECT_EQ(object->GetErrorInfo(&count, nullptr), S_OK);
    for (const char* name : {"oVordel:GetStatus", "oVordel:GetStatusDetail",
                             "oVordel:AtMethodConditions", "oVordel:GetErrorInfo"}) {
        EXPECT_TRUE(LogHas(std::string(name) + " failed with hr=0x80004003")) << name;
    }
}

TEST_F(VordelInstrTest, ThresholdOneTimesEveryCallAndZeroNone) {
    PutRegistry(kInstrumentsRegistryKey, "PerfThresholdMsec", RegistryValue::FromDword(0));
    {
        CComPtr<IInstrument> object = Create();
        StoredState(object);
        EXPECT_FALSE(std::filesystem::exists(LogFile("perf.log")));
    }
    // The threshold is held in a process-wide variable, so a new registry value alone would not
    // take effect. Setting it to -1 must come before the next object is used.
    PerfThresholdMsec = -1;  // read again
    PutRegistry(kInstrumentsRegistryKey, "PerfThresholdMsec", RegistryValue::FromDword(1));
    CComPtr<IInstrument> object = Create();
    StoredState(object);
    object->TriggerMethod();
    bool granted = false;
    object->RequestExclusive(0, &granted, 0);
    const std::string perf = LogText("perf.log");
    // The closing bracket is part of each label, so "[oVordel:GetStatus]" cannot match a line for
    // GetStatusDetail.
    for (const char* label : {"[oVordel:GetStatus] tid=", "[oVordel:TriggerMethod] tid=",
                              "[oVordel:RequestExclusive] tid="}) {
        size_t count = 0;
        // The search goes on one character after each hit, so it counts every occurrence. One call
        // of each operation must leave exactly one entry.
        for (size_t at = perf.find(label); at != std::string::npos; at = perf.find(label, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << label;
    }
}

TEST_F(VordelInstrTest, DestroyingAnIdentifiedObjectTerminatesItFirst) {
    ConfigurePump();
    Create().Release();  // never identified: nothing to end
    EXPECT_FALSE(LogHas("oVordel:Terminate"));
    {
        CComPtr<IInstrument> object = Create();
        ASSERT_EQ(Identify(object), S_OK);
    }
    // Leaving the block drops the last reference, and the destructor of the identified object runs
    // Terminate by itself.
    EXPECT_EQ(LogCount("oVordel:Terminate"), 1u);
    {
        CComPtr<IInstrument> object = Create();
        ASSERT_EQ(Identify(object), S_OK);
        object->Terminate();
    }
    // The second object was terminated by hand before its release. The count rises from 1 to 2 and
    // not to 3, so the destructor does not terminate a system twice.
    EXPECT_EQ(LogCount("oVordel:Terminate"), 2u);
    EXPECT_TRUE(LogHas("CVordelInstr destructor called"));
}

}  // namespace
}  // namespace tolk::testing
