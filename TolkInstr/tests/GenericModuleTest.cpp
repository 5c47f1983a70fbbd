// The generic-pump adapter against the fake instrument server of a generic
// pump, registered in process for local-server creation: the server made
// once from "ProxyCLSID" and reached through the global interface table,
// the reset request after a lost pump, the pump's method cut from the
// system's, the status detail merged, the alarms, the printed method, and
// every forwarded call as the server received it.
#include <gtest/gtest.h>

#include "Platform/com/ClassRegistration.h"
#include "Platform/com/HResultText.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/text/Format.h"
#include "Simulators/genericpump/FakeGenericPump.h"
#include "TolkInstr/generic/GenericInstrObjectCommon.h"
#include "TolkInstr/status/ZolanStatusDocument.h"
#include "TolkInstr/tests/ModuleFixture.h"
#include "TolkXML/ZolanRegistry.h"

namespace tolk::testing {
namespace {

using Strings = std::vector<std::string>;

// The two ids differ only in their last byte: the first names the pump's server, the second its
// editor control.
constexpr CLSID CLSID_AcmePump = {0x3A1F0C52, 0x7E11, 0x4C0B, {0x9D, 0, 0, 0, 0, 0, 0, 0x01}};
constexpr CLSID CLSID_AcmeEditor = {0x3A1F0C52, 0x7E11, 0x4C0B, {0x9D, 0, 0, 0, 0, 0, 0, 0x02}};
// The element numbers are one-based while slots count from zero: slot 0 takes the flow of 1.5 from
// GenericPump-1, slot 1 the flow of 2 from GenericPump-2. <Other/> stands before the first pump's
// method, so a selection that simply took the first child would fail.
constexpr const char* kMethod =
    "<Method><GenericPump-1><Other/><PumpMethod><Flow>1.5</Flow></PumpMethod></GenericPump-1>"
    "<GenericPump-2><PumpMethod><Flow>2</Flow></PumpMethod></GenericPump-2></Method>";

// A text that does not parse records a failure with the parser's message but does not end the
// test, which goes on with whatever was parsed.
sim::GenericPumpScript Script(const std::string& text) {
    sim::GenericPumpScript script;
    std::string error;
    EXPECT_TRUE(sim::ParseGenericPumpScript(text, script, error)) << error;
    return script;
}

// SetUp only prepares the registry; a test gets a server by calling Serve before the adapter's
// first Identify. Calls reads through m_fake and must not be used in a test that has not called
// Serve.
class GenericModuleTest : public InstrumentFixture {
protected:
    void SetUp() override {
        InstrumentFixture::SetUp();
        CreateRegistryKey(kInstrumentsRegistryKey);
        // The adapter finds the class of its server through this text, so tests overwrite the
        // value to make the creation fail.
        PutRegistry(kAcmeKey, "ProxyCLSID",
                    RegistryValue::FromString(GuidToString(CLSID_AcmePump)));
        Editor("Maker.PumpEditMgrCtrl.1");
    }
    // The editor control of the model, named by `progId`.
    static void Editor(const std::string& progId) {
        // Each call registers the same class id again with another ProgID, which lets one test run
        // through several names. A failed ASSERT_EQ leaves only this helper; the registry value is
        // then not written and the test continues.
        ClassRegistration editor;
        editor.clsid = CLSID_AcmeEditor;
        editor.progId = progId;
        ASSERT_EQ(RegisterClassServer(editor), S_OK);
        PutRegistry(kAcmeKey, "EditorActiveX",
                    RegistryValue::FromString(GuidToString(CLSID_AcmeEditor)));
    }
    void Serve(const std::string& script) {
        // The class stays registered as long as m_fake holds the object, and the recorded calls
        // live there too.
        m_fake = std::make_unique<sim::FakeGenericPumpRegistration>(CLSID_AcmePump, Script(script));
        ASSERT_EQ(m_fake->Result(), S_OK);
    }
    void TearDown() override {
        // The server goes before the base fixture's teardown, the reverse of the order in which
        // they were set up.
        m_fake.reset();
        InstrumentFixture::TearDown();
    }
    Strings Calls() const { return m_fake->Calls(); }

    std::unique_ptr<sim::FakeGenericPumpRegistration> m_fake;
};

TEST_F(GenericModuleTest, ModelCodeAndModuleNameComeFromTheConfigurationName) {
    struct Case {
        const char* configuration;
        int slot;
        const char* modelCode;
        const char* moduleName;
    };
    // The model code ends before the first '_' or '#' that is not the first character: "Acme_2#9"
    // gives "Acme", and "_Acme#7" gives "_Acme". The module name adds the slot plus one, so
    // "Acme#123" in slot 2 becomes "Acme-3".
    const Case cases[] = {{"Acme_2", 0, "Acme", "Acme-1"},   {"Acme#123", 2, "Acme", "Acme-3"},
                          {"_Acme", 0, "_Acme", "_Acme-1"},  {"_Acme#7", 1, "_Acme", "_Acme-2"},
                          {"Acme_2#9", 0, "Acme", "Acme-1"}, {"#Acme", 0, "#Acme", "#Acme-1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration);
        CGenericInstrObjectCommon adapter(nullptr, c.slot, c.configuration);
        EXPECT_EQ(adapter.ModelCodeText(), c.modelCode);
        EXPECT_EQ(adapter.moduleName, c.moduleName);
        EXPECT_TRUE(adapter.proxied);
        EXPECT_TRUE(adapter.stopOnSystemError);
    }
}

TEST_F(GenericModuleTest, TheServerIsCreatedOnceAlsoAfterAFailure) {
    {
        // No class named yet: the only try fails, and no later one is made.
        PutRegistry(kAcmeKey, "ProxyCLSID", RegistryValue::FromString("not a class"));
        Serve("");
        CGenericInstrObjectCommon adapter(nullptr, 0, "Acme_1");
        EXPECT_FALSE(adapter.Identify("Acme_1", 0));
        PutRegistry(kAcmeKey, "ProxyCLSID",
                    RegistryValue::FromString(GuidToString(CLSID_AcmePump)));
        // The class is valid by now, yet the adapter does not try again: the second Identify
        // answers true without a server, the cookie stays 0 and the fake sees no call.
        EXPECT_TRUE(adapter.Identify("Acme_1", 0));
        EXPECT_EQ(adapter.Cookie(), 0u);
        EXPECT_TRUE(Calls().empty());
    }
    // A new adapter has its own single try, so the failure of the first one does not carry over.
    CGenericInstrObjectCommon adapter(nullptr, 0, "Acme_1");
    EXPECT_TRUE(adapter.Identify("Acme_1", 2));
    const DWORD cookie = adapter.Cookie();
    EXPECT_NE(cookie, 0u);
    // The second Identify reuses the server: the cookie is unchanged, and one logged registration
    // stands against two Identify calls at the fake.
    EXPECT_TRUE(adapter.Identify("Acme_1", 0));
    EXPECT_EQ(adapter.Cookie(), cookie);
    EXPECT_EQ(LogCount("RegisterInterfaceInGlobal gitCookie="), 1u);
    EXPECT_EQ(Calls(), (Strings{R"(Identify("Acme_1", 2))", R"(Identify("Acme_1", 0))"}));
}

// A server program that never offers its class fails the Identify; the
// reason names the module, the class and the program, for the host.
TEST_F(GenericModuleTest, AServerThatNeverServesIsNamedInTheIdentifysFailure) {
    ClassRegistration silent;
    silent.clsid = CLSID_AcmePump;
    // This program exits at once without registering a class, so the creation can only end in
    // failure. Serve is not called, as a class registered in process would answer instead.
    silent.localServer = "/usr/bin/true";
    ASSERT_EQ(RegisterClassServer(silent), S_OK);
    CGenericInstrObjectCommon adapter(nullptr, 0, "Acme_1");
    EXPECT_FALSE(WhileTimeMoves([&] { return adapter.Identify("Acme_1", 0); }));
    EXPECT_EQ(
        adapter.identifyFailure,
        "Acme-1: the instrument server of class " + GuidToString(CLSID_AcmePump) +
            " (/usr/bin/true) cannot be created: " + DescribeHResult(CO_E_SERVER_EXEC_FAILURE));
}

TEST_F(GenericModuleTest, StopFlowOnSystemErrorComesFromTheConfiguration) {
    Serve("");
    // The value sits under the configuration's name, so it applies to "Acme_1" alone.
    PutRegistry(std::string(kAcmeKey) + "\\Configurations\\Acme_1", "StopFlowOnSystemError",
                RegistryValue::FromDword(0));
    CGenericInstrObjectCommon adapter(nullptr, 0, "Acme_1");
    adapter.Identify("Acme_1", 0);
    EXPECT_FALSE(adapter.stopOnSystemError);
    // The same adapter is identified under another name that has no such value. The flag returns
    // to true, which shows that each Identify reads it for the name it is given and keeps nothing
    // from the one before.
    adapter.Identify("Acme_2", 0);
    EXPECT_TRUE(adapter.stopOnSystemError);
}

TEST_F(GenericModuleTest, ALostPumpIsAskedToResetAtTheNextIdentify) {
    // The script lists one state per status read, in the order the loop below expects them.
    Serve("state NOTFOUND\nstate IDLE\nstate FAILED\nstate UNKNOWN\nstate RUNNING\n");
    CGenericInstrObjectCommon adapter(nullptr, 0, "Acme_1");
    ASSERT_TRUE(adapter.Identify("Acme_1", 0));
    const _InstrStatus expected[] = {INSTR_NOTFOUND, INSTR_IDLE, INSTR_FAILED, INSTR_UNKNOWN,
                                     INSTR_RUNNING};
    Strings calls = {R"(Identify("Acme_1", 0))"};
    for (_InstrStatus state : expected) {
        SCOPED_TRACE(state);
        int polled = -1;
        bool errors = true;
        // The read itself succeeds for all five states, even INSTR_UNKNOWN; the state alone
        // decides about the reset.
        ASSERT_TRUE(adapter.GetStatus(&polled, &errors));
        EXPECT_EQ(polled, state);
        EXPECT_FALSE(errors);
        adapter.Identify("Acme_1", 0);
        // The reset request lasts for one state only. After NOTFOUND the next Identify carries
        // 1073741824 (0x40000000, a single bit), after IDLE it carries 0 again, and FAILED and
        // UNKNOWN each bring the request back.
        const bool reset =
            state == INSTR_NOTFOUND || state == INSTR_FAILED || state == INSTR_UNKNOWN;
        calls.push_back("GetStatus(out, out)");
        calls.push_back(reset ? R"(Identify("Acme_1", 1073741824))" : R"(Identify("Acme_1", 0))");
    }
    EXPECT_EQ(adapter.m_Status, INSTR_RUNNING);
    EXPECT_EQ(Calls(), calls);
}

TEST_F(GenericModuleTest, TheEditorsProgIdNamesTheMethodElement) {
    Serve("");
    struct Case {
        const char* progId;
        int slot;
        const char* selected;  // null: the selection fails
    };
    // The element name is the part of the ProgID between a '.' and "EditMgrCtrl", with "Method"
    // added: "Maker.PumpEditMgrCtrl.1" gives "Pump" and so "PumpMethod". With nothing between them
    // the name is just "Method", which no pump element contains.
    const Case cases[] = {
        {"Maker.PumpEditMgrCtrl.1", 0, "<PumpMethod><Flow>1.5</Flow></PumpMethod>"},
        {"Maker.PumpEditMgrCtrl.1", 1, "<PumpMethod><Flow>2</Flow></PumpMethod>"},
        {"Maker.EditMgrCtrl.1", 0, nullptr},      // "Method" names no element
        {"MakerPumpEditMgrCtrl", 0, nullptr},     // no '.'
        {"Maker.Pump.1", 0, nullptr},             // no "EditMgrCtrl"
        {"PumpEditMgrCtrl.Maker.1", 0, nullptr},  // none after the '.'
        {"Maker.PumpEditMgrCtrl.1", 2, nullptr},  // no GenericPump-3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.progId << " slot " << c.slot);
        Editor(c.progId);
        // A fresh adapter per case is identified after the editor has been renamed, so no name
        // from an earlier case can linger.
        CGenericInstrObjectCommon adapter(nullptr, c.slot, "Acme_1");
        ASSERT_TRUE(adapter.Identify("Acme_1", 0));
        EXPECT_EQ(adapter.SetupMethodPassThrough(CComBSTR(kMethod), true, false, 3),
                  c.selected != nullptr);
        EXPECT_EQ(BstrToUtf8(adapter.SelectedMethod()), c.selected ? c.selected : "");
        // The server has to receive the cut-out fragment, not the whole system method, with the
        // three other arguments unchanged. After a failed selection only the empty SelectedMethod
        // is checked.
        if (c.selected) {
            EXPECT_EQ(Calls().back(),
                      std::string("SetupMethod(\"") + c.selected + "\", true, false, 3)");
        }
    }
    EXPECT_TRUE(LogHas("Failed to obtain GenericPump-3"));
    EXPECT_TRUE(LogHas("Failed to obtain method for instrument"));
    CGenericInstrObjectCommon adapter(nullptr, 0, "Acme_1");
    // The element is not closed, so the text cannot be parsed. This adapter was never identified,
    // which shows that the refusal needs no server.
    EXPECT_FALSE(adapter.SelectMethod(CComBSTR("<Method>")));
}

TEST_F(GenericModuleTest, OnlySlotZeroExchangesItsSameNamedStatusElementsInPlace) {
    // The detail names its elements in another order than the system's status and has an <Extra>
    // the system lacks. The expected text keeps the system's order and leaves <Extra> out, so
    // values are exchanged and nothing is added.
    Serve("status-detail <Acme><State>3</State><Extra>x</Extra><Flow>2</Flow></Acme>");
    const char* kSystem = "<Status><Flow>1</Flow><Name>n</Name><State>0</State></Status>";
    CZolanStatusDocument document("Vordel_1");
    // Slot 1 runs first. The expected calls show both Identify entries before any GetStatusDetail,
    // so the two detail reads belong to slot 0 alone.
    for (int slot : {1, 0}) {
        SCOPED_TRACE(slot);
        CGenericInstrObjectCommon adapter(nullptr, slot, "Acme_1");
        ASSERT_TRUE(adapter.Identify("Acme_1", 0));
        ASSERT_TRUE(adapter.GetDetailedStatus(document, true));
        CComBSTR status(kSystem);
        ASSERT_TRUE(adapter.AppendStatusDetail(&status));
        EXPECT_EQ(
            BstrToUtf8(status),
            slot == 0 ? "<Status><Flow>2</Flow><Name>n</Name><State>3</State></Status>" : kSystem);
        // A system text that does not load is refused and left as it was.
        CComBSTR broken("<Status>");
        adapter.GetDetailedStatus(document, true);
        // Slot 1 has nothing to merge and answers true without loading the text; slot 0 has to
        // load it and fails.
        EXPECT_EQ(adapter.AppendStatusDetail(&broken), slot != 0);
        EXPECT_EQ(BstrToUtf8(broken), "<Status>");
    }
    EXPECT_EQ(Calls(),
              (Strings{R"(Identify("Acme_1", 0))", R"(Identify("Acme_1", 0))",
                       "GetStatusDetail(out, out, out)", "GetStatusDetail(out, out, out)"}));
}

TEST_F(GenericModuleTest, ServerAlarmsFillTheErrorListToThirty) {
    Serve("error 3 17 Pump \"A\" overpressure\nerror 2 4 Leak\nerror 1 0 Info\n");
    TestSystem system;
    // With 29 entries in place only one is free: of the server's three alarms the first takes
    // index 29, and the other two find the list full at 30.
    for (int i = 0; i < 29; ++i)
        system.AddError(eInstrAlarmInfo, tolk::Format("earlier %d", i).c_str());
    CGenericInstrObjectCommon adapter(&system, 0, "Acme_1");
    ASSERT_TRUE(adapter.Identify("Acme_1", 0));
    EXPECT_TRUE(adapter.GetPendingAlarms());
    ASSERT_EQ(system.m_nAlarmCount, 30);
    // The module's name is appended to the server's text, so the host can tell which pump raised
    // the alarm; level and code come from the script line "error 3 17".
    EXPECT_EQ(BstrToUtf8(system.m_AlarmList[29].text), "Pump \"A\" overpressure (Acme-1)");
    EXPECT_EQ(system.m_AlarmList[29].level, eInstrAlarmError);
    EXPECT_EQ(system.m_AlarmList[29].code, 17);
    EXPECT_EQ(adapter.PostAlarm(), 0);
    EXPECT_TRUE(LogHas("Posting Alarm"));
    system.ClearAlarms();

    // Without a system the adapter keeps them itself; none pending now.
    EXPECT_TRUE(adapter.GetPendingAlarms());
    EXPECT_EQ(adapter.m_nAlarmCount, 0);
}

TEST_F(GenericModuleTest, PrintedMethodIsHeadedByRoleAndInstrumentName) {
    Serve("printed Acme pump");
    const std::string configurations = std::string(kZolanConfigurationsKey) + "\\Vordel_1";
    // The heading of slot 0 takes two lookups: "Acme#123" gives the model code "Acme", and the
    // name whose value is "Acme" is "Pump A". The role comes from the value "1" under RoleName.
    PutRegistry(configurations + "\\Vordel1", "", RegistryValue::FromString("Acme#123"));
    PutRegistry(configurations + "\\RoleName", "1", RegistryValue::FromString("Solvent Pump"));
    // The key is the displayed name and its value the model code, so a name is found by searching
    // the values.
    PutRegistry(std::string(kInstrumentsRegistryKey) + "\\InstrumentNames\\Left pump", "",
                RegistryValue::FromString("Drevin"));
    PutRegistry(std::string(kInstrumentsRegistryKey) + "\\InstrumentNames\\Pump A", "",
                RegistryValue::FromString("Acme"));
    for (int slot : {0, 1}) {
        SCOPED_TRACE(slot);
        CGenericInstrObjectCommon adapter(nullptr, slot, "Acme_1");
        ASSERT_TRUE(adapter.Identify("Acme_1", 0));
        BSTR printed = nullptr;
        adapter.PrintMethod(CComBSTR(kMethod), 0, PrintPlainText, &printed);
        // Slot 2 has no configuration: "Drevin" and the default role.
        EXPECT_EQ(BstrToUtf8(printed), slot == 0
                                           ? "Solvent Pump:  Pump A\nAcme pump   \n"
                                           : "Chromatographic Pump:  Left pump\nAcme pump   \n");
        // The printed text belongs to the caller, who frees it after each print.
        SysFreeString(printed);
    }
    // The last print was for slot 1, so the server got the fragment of GenericPump-2;
    // PrintPlainText arrives as 4.
    EXPECT_EQ(Calls().back(),
              R"(PrintMethod("<PumpMethod><Flow>2</Flow></PumpMethod>", 0, 4, out))");

    // No name has the value "Acme" any more, so the heading cannot be built and the server's text
    // comes back bare, without the trailing spaces and line break of the headed form.
    PutRegistry(std::string(kInstrumentsRegistryKey) + "\\InstrumentNames\\Pump A", "",
                RegistryValue::FromString("Other"));
    CGenericInstrObjectCommon adapter(nullptr, 0, "Acme_1");
    ASSERT_TRUE(adapter.Identify("Acme_1", 0));
    BSTR printed = nullptr;
    adapter.PrintMethod(CComBSTR(kMethod), 0, PrintPlainText, &printed);
    EXPECT_EQ(BstrToUtf8(printed), "Acme pump");
    SysFreeString(printed);
    EXPECT_TRUE(LogHas("GENINST PrintMethod"));
}

TEST_F(GenericModuleTest, EveryForwardedCallReachesTheServerWithItsArguments) {
    // The second instrument interface has to be offered here, or TriggerMethod and
    // AtMethodConditions would be skipped and be missing from the list.
    Serve("instrument2 yes\nmethod <PumpMethod/>\n");
    TestSystem system;
    CGenericInstrObjectCommon adapter(&system, 0, "Acme_1");
    ASSERT_TRUE(adapter.Identify("Acme_1", 0));
    // The answer is false and the expected list has no entry for it: this call does not reach the
    // server.
    EXPECT_FALSE(adapter.SetMethod(true));
    EXPECT_TRUE(adapter.EnableRun(true, 2.5f));
    // Both ways of enabling a run end in the server's EnableRun, each with its own flag and time.
    EXPECT_TRUE(adapter.EnableRunPassThrough(false, 4));
    EXPECT_TRUE(adapter.TriggerMethod());
    EXPECT_TRUE(adapter.RunFunctions(CComBSTR("<Functions/>")));
    // The server receives the pump switch as a RunFunctions call, whose XML carries the model code
    // "Acme" and a flow of On or Off.
    EXPECT_TRUE(adapter.SetPump(true));
    EXPECT_TRUE(adapter.SetPump(false));
    EXPECT_TRUE(adapter.Stop());
    LONG count = 0;
    _InstrChannelInfo* channels = nullptr;
    adapter.GetChannels(CComBSTR(kMethod), &count, &channels);
    // Each call returns a new array in task memory, so the first has to be freed before the
    // pointer is used again.
    CoTaskMemFree(channels);
    // The text passed differs from the first call's, yet the server gets the same fragment again,
    // so this expectation depends on the selection made by the call before.
    adapter.GetChannels(CComBSTR(""), &count, &channels);
    CoTaskMemFree(channels);
    adapter.SpecifyChannels(1, 2);
    VARIANT data;
    // A VARIANT has to be initialized before it is handed out and cleared afterwards, since it may
    // own memory.
    VariantInit(&data);
    bool more = false;
    adapter.GetData(3, &data, &more);
    VariantClear(&data);
    adapter.SetDataFormat(static_cast<_InstrDataFormat>(1));
    CComBSTR method;
    adapter.RetrieveMethod(&method);
    EXPECT_EQ(BstrToUtf8(method), "<PumpMethod/>");
    adapter.SupplyMethodParameters(5);
    CComBSTR text;
    adapter.PrintMethodParameters(6, 7, &text);
    // Frees the first text before the address is passed again; otherwise the next call would
    // overwrite the pointer and leak it.
    text.Empty();
    adapter.PrintFunction(8, 9, 10, &text);
    bool granted = false;
    EXPECT_TRUE(adapter.RequestExclusive(11, &granted, 12));
    EXPECT_TRUE(adapter.ReleaseExclusive());
    bool atConditions = false;
    adapter.AtMethodConditions(&atConditions);
    // The whole list is compared, so an extra, missing or reordered call fails as surely as a
    // wrong argument.
    EXPECT_EQ(
        Calls(),
        (Strings{
            R"(Identify("Acme_1", 0))",
            "EnableRun(true, 2.5)",
            "EnableRun(false, 4)",
            "TriggerMethod()",
            R"(RunFunctions("<Functions/>"))",
            R"(RunFunctions("<Functions><Pump><ID>Acme</ID><Flow>On</Flow></Pump></Functions>"))",
            R"(RunFunctions("<Functions><Pump><ID>Acme</ID><Flow>Off</Flow></Pump></Functions>"))",
            "Stop(0)",
            R"(GetChannels("<PumpMethod><Flow>1.5</Flow></PumpMethod>", out, out))",
            R"(GetChannels("<PumpMethod><Flow>1.5</Flow></PumpMethod>", out, out))",
            "SpecifyChannels(1, 2)",
            "GetData(3, out, out)",
            "SetDataFormat(1)",
            "RetrieveMethod(out)",
            "SupplyMethodParameters(5)",
            "PrintMethodParameters(6, 7, out)",
            "PrintFunction(8, 9, 10, out)",
            "RequestExclusive(11, out, 12)",
            "ReleaseExclusive()",
            "AtMethodConditions(out)"}));
}

TEST_F(GenericModuleTest, WithoutTheSecondInterfaceOrAServerCallsAreSkipped) {
    Serve("");
    CGenericInstrObjectCommon adapter(nullptr, 0, "Acme_1");
    ASSERT_TRUE(adapter.Identify("Acme_1", 0));
    // A missing second interface counts as success, not as an error, and leaves no entry at the
    // server.
    EXPECT_TRUE(adapter.TriggerMethod());
    bool atConditions = false;
    adapter.AtMethodConditions(&atConditions);
    EXPECT_FALSE(atConditions) << "left as the caller set it";
    EXPECT_EQ(Calls(), Strings{R"(Identify("Acme_1", 0))"});

    CGenericInstrObjectCommon lone(nullptr, 1, "Lone_1");  // no ProxyCLSID
    EXPECT_FALSE(lone.Identify("Lone_1", 0));
    int state = -1;
    bool errors = false;
    // Reading a status needs a server and fails, whereas switching the pump and fetching alarms
    // answer true with nothing to do.
    EXPECT_FALSE(lone.GetStatus(&state, &errors));
    EXPECT_TRUE(lone.SetPump(true));
    EXPECT_TRUE(lone.GetPendingAlarms());
    CZolanStatusDocument document("Vordel_1");
    EXPECT_TRUE(lone.GetDetailedStatus(document, true)) << "slot 1 contributes nothing";
    CGenericInstrObjectCommon first(nullptr, 0, "Lone_1");
    // Slot 0 has to supply the detail itself, so without a server it fails where slot 1 succeeded.
    EXPECT_FALSE(first.GetDetailedStatus(document, true));
}

}  // namespace
}  // namespace tolk::testing
