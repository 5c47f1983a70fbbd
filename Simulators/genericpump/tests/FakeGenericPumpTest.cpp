/*
 * Checks how a script text becomes the fake pump's settings, and how a pump with those settings
 * behaves towards a client. Parse turns text into a script, a FakeGenericPumpRegistration offers
 * it under CLSID_TestPump, and Create obtains the pump through CoCreateInstance as a client would.
 * The registration therefore has to exist before Create is called. What the pump did is then
 * judged by its results and out values and by its list of calls, which one test also compares with
 * the record file.
 */
#include <gtest/gtest.h>

#include "Platform/com/CComBSTR.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/testsupport/TolkTest.h"
#include "Simulators/genericpump/FakeGenericPump.h"

namespace {

using tolk::sim::FakeGenericPumpRegistration;
using tolk::sim::GenericPumpScript;

constexpr CLSID CLSID_TestPump = {
    0x091758DB, 0x519B, 0x45A2, {0xB5, 0x26, 0xF2, 0x25, 0xCD, 0x12, 0x6D, 0x74}};

// A parse failure is reported with the parser's message but does not stop the test, and the script
// is returned all the same.
GenericPumpScript Parse(const std::string& text) {
    GenericPumpScript script;
    std::string error;
    EXPECT_TRUE(tolk::sim::ParseGenericPumpScript(text, script, error)) << error;
    return script;
}

// Repeated settings add up: the two states are answered in turn, and the two printed lines are
// joined by a newline, with the extra spaces before "flow" dropped. An error line is a level, a
// code and then the rest of the line as text, quotes included. No method line is given, so the
// method stays unset.
const char* const kScript = R"(# a pump that fails on its second poll
instrument2 yes
state IDLE
state FAILED
has-errors yes
refuse-run yes
error 3 17 Pump "A" overpressure
error 1 0 Info
status-detail <Acme><State>Idle</State></Acme>
channel 1 2 3 4 5 6 7 8 9 10 11 12 13 4294967295
printed Acme pump
printed   flow 1.5
function 1 Flow On|<Functions><Pump>On</Pump></Functions>
)";

class FakeGenericPumpTest : public tolk::testing::TolkTest {
protected:
    template <class Interface>
    CComPtr<Interface> Create() {
        // A failed activation is reported without being fatal, and the pointer is returned
        // whatever it holds.
        CComPtr<Interface> object;
        EXPECT_EQ(CoCreateInstance(CLSID_TestPump, nullptr, CLSCTX_LOCAL_SERVER,
                                   tolk::IidOf<Interface>(), reinterpret_cast<void**>(&object)),
                  S_OK);
        return object;
    }
};

TEST_F(FakeGenericPumpTest, ScriptReadsEverySetting) {
    GenericPumpScript script = Parse(kScript);
    EXPECT_TRUE(script.instrument2);
    EXPECT_TRUE(script.refuseRun);
    EXPECT_EQ(script.states, (std::vector<_InstrStatus>{INSTR_IDLE, INSTR_FAILED}));
    ASSERT_EQ(script.errors.size(), 2u);
    EXPECT_EQ(script.errors[0].text, "Pump \"A\" overpressure");
    EXPECT_EQ(script.errors[0].code, 17);
    ASSERT_EQ(script.channels.size(), 1u);
    EXPECT_EQ(script.channels[0].words[13], 4294967295u);
    EXPECT_EQ(script.printed, "Acme pump\nflow 1.5");
    ASSERT_EQ(script.functions.size(), 1u);
    EXPECT_EQ(script.functions[0].name, "Flow On");
    EXPECT_EQ(script.functions[0].functionXml, "<Functions><Pump>On</Pump></Functions>");
    EXPECT_FALSE(script.method);
    // An empty script is valid and still has one state, so a status poll has something to answer.
    EXPECT_EQ(Parse("").states, std::vector<_InstrStatus>{INSTR_IDLE});
}

TEST_F(FakeGenericPumpTest, ABadScriptLineIsNamed) {
    const std::pair<const char*, const char*> cases[] = {
        {"state IDEL", "line 1: unknown state 'IDEL'"},
        {"# ok\n\nspeed 3", "line 3: unknown setting 'speed'"},
        {"instrument2 maybe", "line 1: instrument2 takes yes or no"},
        {"error 4 1 text", "line 1: error takes a level 1 to 3, a code and a text"},
        {"channel 1 2 3", "line 1: channel takes fourteen 32-bit words"},
        {"channel 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15",
         "line 1: channel takes fourteen 32-bit words"},
        {"channel -1 2 3 4 5 6 7 8 9 10 11 12 13 14",
         "line 1: channel takes fourteen 32-bit words"},
        {"function 1 no bar", "line 1: function takes an identifier, a name, '|' and its XML"},
    };
    for (const auto& [text, expected] : cases) {
        GenericPumpScript script;
        // A marker set beforehand: a failed parse must leave the caller's script as it was, with
        // no settings half applied.
        script.hangOn = "untouched";
        std::string error;
        EXPECT_FALSE(tolk::sim::ParseGenericPumpScript(text, script, error)) << text;
        EXPECT_EQ(error, expected);
        EXPECT_EQ(script.hangOn, "untouched");
    }
    // /dev/zero can be opened but never ends, so it has to be refused by its file type before
    // anything tries to read it whole.
    const std::pair<std::string, std::string> unreadable[] = {
        {HomePath("missing.txt"), "No such file or directory"},
        {Home(), "it is a folder"},
        {"/dev/zero", "it is not a regular file"},
    };
    for (const auto& [path, why] : unreadable) {
        GenericPumpScript script;
        std::string error;
        EXPECT_FALSE(tolk::sim::LoadGenericPumpScript(path, script, error));
        EXPECT_EQ(error, "cannot read " + path + ": " + why);
    }
}

TEST_F(FakeGenericPumpTest, LocalServerCreationFindsItAndEveryCallIsRecorded) {
    std::string recordPath = HomePath("calls.txt");
    FakeGenericPumpRegistration fake(CLSID_TestPump, Parse(kScript), recordPath);
    ASSERT_EQ(fake.Result(), S_OK);
    CComPtr<IInstrument> pump = Create<IInstrument>();
    ASSERT_TRUE(pump);
    CComPtr<IInstrumentData> data;
    ASSERT_EQ(pump.QueryInterface(&data), S_OK);

    EXPECT_EQ(pump->Identify(CComBSTR("Acme#123"), 0x40000000), S_OK);
    EXPECT_EQ(pump->SetupMethod(nullptr, true, false, -3), S_OK);
    // S_FALSE is a success code, so a client that tests only for failure does not notice the
    // refusal.
    EXPECT_EQ(pump->EnableRun(false, 2.5f), S_FALSE);  // the script refuses the run
    _InstrStatus state = INSTR_UNKNOWN;
    bool hasErrors = false;
    CComBSTR detail;
    EXPECT_EQ(pump->GetStatusDetail(&state, &hasErrors, &detail), S_OK);
    EXPECT_EQ(state, INSTR_IDLE);
    EXPECT_TRUE(hasErrors);
    EXPECT_EQ(tolk::BstrToUtf8(detail), "<Acme><State>Idle</State></Acme>");
    EXPECT_EQ(pump->GetStatus(&state, nullptr), E_POINTER);
    // GetStatusDetail above already took IDLE, the first of the two scripted states, so these
    // polls find FAILED and stay there.
    for (int poll = 0; poll < 2; ++poll) {
        EXPECT_EQ(pump->GetStatus(&state, &hasErrors), S_OK);
        EXPECT_EQ(state, INSTR_FAILED) << "the last state repeats";
    }

    // The error entries are handed out once, the caller owning them.
    LONG count = -1;
    _InstrErrorInfo* entries = nullptr;
    ASSERT_EQ(pump->GetErrorInfo(&count, &entries), S_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(entries[0].level, eInstrAlarmError);
    EXPECT_EQ(tolk::BstrToUtf8(entries[1].text), "Info");
    // Each text is freed before the array that holds its pointer; the other way round would read
    // freed memory.
    for (LONG i = 0; i < count; ++i) SysFreeString(entries[i].text);
    CoTaskMemFree(entries);
    ASSERT_EQ(pump->GetErrorInfo(&count, &entries), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(entries, nullptr);

    BSTR printed = nullptr;
    EXPECT_EQ(pump->PrintMethod(CComBSTR(""), 0, PrintPlainText, &printed), S_OK);
    EXPECT_EQ(tolk::BstrToUtf8(printed), "Acme pump\nflow 1.5");
    SysFreeString(printed);
    _InstrChannelInfo* channels = nullptr;
    EXPECT_EQ(data->GetChannels(CComBSTR("<PumpMethod/>"), &count, &channels), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(channels[0].words[0], 1u);
    CoTaskMemFree(channels);
    CComBSTR method;
    EXPECT_EQ(pump->RetrieveMethod(&method.m_str), S_OK);
    EXPECT_EQ(method.m_str, nullptr) << "no method in the script answers null";

    // Activation and QueryInterface leave no line. Numbers are written in decimal, so 0x40000000
    // appears as 1073741824 and PrintPlainText as 4.
    const std::vector<std::string> expected = {
        R"(Identify("Acme#123", 1073741824))",
        R"(SetupMethod(null, true, false, -3))",
        R"(EnableRun(false, 2.5))",
        R"(GetStatusDetail(out, out, out))",
        R"(GetStatus(out, null))",
        R"(GetStatus(out, out))",
        R"(GetStatus(out, out))",
        R"(GetErrorInfo(out, out))",
        R"(GetErrorInfo(out, out))",
        R"(PrintMethod("", 0, 4, out))",
        R"(GetChannels("<PumpMethod/>", out, out))",
        R"(RetrieveMethod(out))",
    };
    EXPECT_EQ(fake.Calls(), expected);
    EXPECT_EQ(tolk::sim::ReadCallRecord(recordPath), expected);
}

TEST_F(FakeGenericPumpTest, TheSecondInstrumentInterfaceOnlyWhenScripted) {
    {
        // The inner scope ends this registration before the same class is registered again below.
        // The pointers are declared after it and so are released before it goes.
        FakeGenericPumpRegistration fake(CLSID_TestPump, Parse("state RUNNING"));
        CComPtr<IInstrument> pump = Create<IInstrument>();
        CComPtr<IInstrument2> second;
        EXPECT_EQ(pump.QueryInterface(&second), E_NOINTERFACE);
        EXPECT_FALSE(second);
        CComPtr<IInstrument2> direct;
        // Asking for the second interface at activation must fail just as QueryInterface does, or
        // a client could get round the script's setting.
        EXPECT_EQ(CoCreateInstance(CLSID_TestPump, nullptr, CLSCTX_LOCAL_SERVER, IID_IInstrument2,
                                   reinterpret_cast<void**>(&direct)),
                  E_NOINTERFACE);
    }
    FakeGenericPumpRegistration fake(CLSID_TestPump, Parse("instrument2 yes\n"));
    CComPtr<IInstrument> pump = Create<IInstrument>();
    CComPtr<IInstrument2> second;
    ASSERT_EQ(pump.QueryInterface(&second), S_OK);
    bool atConditions = false;
    EXPECT_EQ(pump->AtMethodConditions(&atConditions), S_OK);
    EXPECT_EQ(second->AtMethodConditions(&atConditions), S_OK);
    EXPECT_TRUE(atConditions);
    EXPECT_EQ(second->TriggerMethod(), S_OK);
    EXPECT_EQ(second->AtMethodConditions(nullptr), E_POINTER);
    // Calls through both interface pointers land in one list, which is why AtMethodConditions(out)
    // appears twice.
    EXPECT_EQ(fake.Calls(),
              (std::vector<std::string>{"AtMethodConditions(out)", "AtMethodConditions(out)",
                                        "TriggerMethod()", "AtMethodConditions(null)"}));
}

}  // namespace
