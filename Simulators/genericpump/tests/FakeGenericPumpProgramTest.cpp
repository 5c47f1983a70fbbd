// The fake generic-pump server as a program: started through activation
// under a test class, called through the host interfaces' proxies and
// stubs, and its call record read back from its file.
#include <signal.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <functional>
#include <future>
#include <set>

#include "BuildTreePaths.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/com/CComVariant.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "Simulators/genericpump/FakeGenericPump.h"
#include "TolkCommon/instrument/HostWire.h"

namespace {

// The class that SetUp registers for the program. kOther in the -RegServer test differs from it
// only in the last byte, 0x76 against 0x75, so the registration made here cannot satisfy that
// test's lookup.
constexpr CLSID CLSID_ServedPump = {
    0x091758DB, 0x519B, 0x45A2, {0xB5, 0x26, 0xF2, 0x25, 0xCD, 0x12, 0x6D, 0x75}};

// Hands the program its class, record file and script through environment variables. The tests
// that create a pump therefore call UseScript before Create, and a different script needs a newly
// started program.
class FakeGenericPumpProgramTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        tolk::ClassRegistration registration;
        registration.clsid = CLSID_ServedPump;
        registration.localServer = TOLK_FAKE_GENERIC_PUMP_PROGRAM;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to
        // activate a class that was not registered.
        ASSERT_EQ(tolk::RegisterClassServer(registration), S_OK);
        // setenv copies its strings, so the temporaries may end with the statement. The final 1
        // replaces a value that an earlier test in the same process left behind.
        setenv("TOLK_FAKE_PUMP_CLSID", tolk::GuidToString(CLSID_ServedPump).c_str(), 1);
        setenv("TOLK_FAKE_PUMP_RECORD", RecordPath().c_str(), 1);
    }
    void TearDown() override {
        // SIGKILL also ends a program that hangs in a call on purpose. Only servers seen by
        // ServerOf are known here; for one that has already ended the kill simply fails, and its
        // result is ignored.
        for (int pid : m_servers) ::kill(pid, SIGKILL);
        TolkTest::TearDown();
    }

    // Writes to one fixed file name, so a second call in a test overwrites the first script.
    void UseScript(const std::string& text) {
        WriteFile(HomePath("pump.script"), text);
        setenv("TOLK_FAKE_PUMP_SCRIPT", HomePath("pump.script").c_str(), 1);
    }
    std::string RecordPath() const { return HomePath("calls.txt"); }

    // A new object of the fake program (started for it, in bounded time).
    template <class Interface>
    HRESULT Create(CComPtr<Interface>& object) {
        const auto before = std::chrono::steady_clock::now();
        // CLSCTX_LOCAL_SERVER admits only a server outside the caller's process, so the call goes
        // through the registered program path.
        HRESULT hr = CoCreateInstance(CLSID_ServedPump, nullptr, CLSCTX_LOCAL_SERVER,
                                      tolk::IidOf<Interface>(), reinterpret_cast<void**>(&object));
        // A start that takes too long is reported without being fatal, and the caller still gets
        // the activation's own result to assert on.
        EXPECT_LT(std::chrono::steady_clock::now() - before, tolk::testing::kServerStartBound);
        return hr;
    }

    // The server's process id, which its description carries.
    int ServerOf(IInstrument* pump) {
        // Asks through Describe, which is itself a recorded call. Every record expected after
        // ServerOf therefore begins with "Describe(out, out, out)", and each further use adds one
        // more such line.
        _InstrDescription description{};
        SHORT count = 0;
        IID* interfaces = nullptr;
        EXPECT_EQ(pump->Describe(&description, &count, &interfaces), S_OK);
        int pid = std::atoi(tolk::BstrToUtf8(description.serialNumber).c_str());
        // The description's texts and the interface array belong to the caller once Describe
        // succeeds, and each needs its own release.
        tolk::host_wire::FreeValue(description);
        CoTaskMemFree(interfaces);
        // atoi gives 0 for a text that is no number. Such a result must stay out of the set,
        // because kill with process id 0 would signal the test's own process group in TearDown.
        if (pid > 0) m_servers.insert(pid);
        return pid;
    }

    // The value of the environment variable `name` of the process `pid`.
    static std::string EnvironmentOf(int pid, const std::string& name) {
        const std::string environment = ReadFile("/proc/" + std::to_string(pid) + "/environ");
        const std::string key = name + "=";
        // The entries are separated by NUL bytes, and `min` turns a missing last separator into
        // the end of the text. The key includes "=", so a longer name with the same beginning does
        // not match. For "A=xy" at 0, the key "A=" has size 2 and end is 4, which leaves the two
        // characters "xy".
        for (size_t at = 0; at < environment.size();) {
            const size_t end = std::min(environment.find('\0', at), environment.size());
            if (environment.compare(at, key.size(), key) == 0)
                return environment.substr(at + key.size(), end - at - key.size());
            at = end + 1;
        }
        // Keeps a variable that is absent apart from one that is set to an empty text.
        return "<unset>";
    }

    // Process ids stay here after their programs end. Being a set, it holds a server once however
    // often ServerOf asks it.
    std::set<int> m_servers;
};

// Makes one long conversation whose calls must match `expected` line by line. A call added,
// removed or moved in the body needs the same change in that list; only QueryInterface and the
// releases leave no line.
TEST_F(FakeGenericPumpProgramTest, EveryInstrumentOperationRoundTrips) {
    // "printed " followed by nothing sets a text that is present but empty, which PrintMethod must
    // later return as a non-null string of length 0.
    std::string script =
        "instrument2 yes\nstate RUNNING\nhas-errors yes\n"
        "status-detail <Acme/>\nprinted \nmethod <PumpMethod/>\n"
        "function 1 Flow On|<On/>\nfunction 2 Flow Off|<Off/>\n";
    // The two loops make the replies large enough to test the transfer of long arrays. Error i
    // carries i as its code. Each channel line has fourteen words: i, then 1 to 12, then
    // 4294967295, the largest 32-bit value, which would show a sign or width mistake.
    for (int i = 0; i < 500; ++i)
        script += "error 2 " + std::to_string(i) + " entry " + std::to_string(i) + "\n";
    for (int i = 0; i < 1000; ++i)
        script += "channel " + std::to_string(i) + " 1 2 3 4 5 6 7 8 9 10 11 12 4294967295\n";
    UseScript(script);
    CComPtr<IInstrument> pump;
    ASSERT_EQ(Create(pump), S_OK);
    const int server = ServerOf(pump);
    // A different process id proves that the calls really cross a process boundary. The variables
    // compared next show that the started program works in the same test home, registry and
    // namespace as its caller.
    EXPECT_NE(server, ::getpid());
    for (const char* name : {"TOLK_HOME", "TOLK_REGISTRY", "TOLK_IPC_NAMESPACE"})
        EXPECT_EQ(EnvironmentOf(server, name), std::getenv(name)) << name;

    // A null string and an empty one must stay distinct across the process boundary: the record
    // shows the first as null and the second as "".
    CComBSTR empty(u"");
    EXPECT_EQ(pump->Identify(nullptr, 0x40000001), S_OK);
    EXPECT_EQ(pump->Identify(empty, -1), S_OK);
    CComBSTR method;
    EXPECT_EQ(pump->RetrieveMethod(&method.m_str), S_OK);
    EXPECT_EQ(tolk::BstrToUtf8(method), "<PumpMethod/>");
    // The call is refused with E_POINTER, yet its line "RetrieveMethod(null)" is expected in the
    // record, so the refusal has to come from the server and not from the proxy. The other null
    // out pointers below follow the same rule.
    EXPECT_EQ(pump->RetrieveMethod(nullptr), E_POINTER);
    CComBSTR printed;
    EXPECT_EQ(pump->PrintMethod(CComBSTR("<M/>"), 7, PrintGradient, &printed.m_str), S_OK);
    ASSERT_NE(printed.m_str, nullptr);
    EXPECT_EQ(SysStringLen(printed), 0u) << "an empty text stays empty, not null";
    EXPECT_EQ(pump->SetupMethod(CComBSTR("<M/>"), true, false, INT32_MIN), S_OK);
    EXPECT_EQ(pump->SupplyMethodParameters(5), S_OK);
    EXPECT_EQ(pump->PrintMethodParameters(1, 2, nullptr), E_POINTER);
    bool flag = false;
    EXPECT_EQ(pump->AtMethodConditions(&flag), S_OK);
    EXPECT_TRUE(flag);
    EXPECT_EQ(pump->PrintFunction(1, 2, 3, nullptr), E_POINTER);
    EXPECT_EQ(pump->RunFunctions(CComBSTR("<F>\"q\"\n</F>")), S_OK);
    // Floats are recorded by a short text that still identifies the value: -FLT_MAX becomes
    // -3.4028235e+38, and 0.1f becomes 0.1 although the float is not exactly a tenth.
    EXPECT_EQ(pump->EnableRun(true, -FLT_MAX), S_OK);
    EXPECT_EQ(pump->EnableRun(false, 0.1f), S_OK);
    EXPECT_EQ(pump->TriggerMethod(), S_OK);
    EXPECT_EQ(pump->Stop(0), S_OK);

    _InstrStatus state = INSTR_UNKNOWN;
    bool hasErrors = false;
    CComBSTR detail;
    EXPECT_EQ(pump->GetStatusDetail(&state, &hasErrors, &detail.m_str), S_OK);
    EXPECT_EQ(state, INSTR_RUNNING);
    EXPECT_TRUE(hasErrors);
    EXPECT_EQ(tolk::BstrToUtf8(detail), "<Acme/>");
    EXPECT_EQ(pump->GetStatus(nullptr, &hasErrors), E_POINTER);

    // A large array of entries: the caller owns them and frees them whole.
    LONG count = 0;
    _InstrErrorInfo* entries = nullptr;
    ASSERT_EQ(pump->GetErrorInfo(&count, &entries), S_OK);
    ASSERT_EQ(count, 500);
    EXPECT_EQ(entries[499].level, eInstrAlarmWarning);
    EXPECT_EQ(entries[499].code, 499);
    EXPECT_EQ(tolk::BstrToUtf8(entries[499].text), "entry 499");
    tolk::host_wire::FreeArray(entries, count);
    // The first call handed over all 500 entries, so the second succeeds with nothing left to
    // give.
    ASSERT_EQ(pump->GetErrorInfo(&count, &entries), S_OK);
    EXPECT_EQ(count, 0) << "an empty array";
    EXPECT_EQ(entries, nullptr);

    EXPECT_EQ(pump->ShowControlPanel(3), S_OK);
    EXPECT_EQ(pump->GetPostRunReport(nullptr), E_POINTER);
    EXPECT_EQ(pump->PrintPostRunReport(1, 2, nullptr), E_POINTER);
    EXPECT_EQ(pump->GetConfiguration(4), S_OK);
    CComBSTR configuration;
    EXPECT_EQ(pump->PrintConfiguration(0, &configuration.m_str), S_OK);

    _InstrFunction* functions = nullptr;
    ASSERT_EQ(pump->GetFunctions(&count, &functions), S_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(tolk::BstrToUtf8(functions[1].name), "Flow Off");
    EXPECT_EQ(tolk::BstrToUtf8(functions[1].functionXml), "<Off/>");
    tolk::host_wire::FreeArray(functions, count);
    BSTR* images = nullptr;
    EXPECT_EQ(pump->GetInstrumentImages(0, &count, &images), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(images, nullptr);
    EXPECT_EQ(pump->RequestExclusive(1, &flag, 2), S_OK);
    EXPECT_EQ(pump->RequestExclusive(1, nullptr, 2), E_POINTER);
    EXPECT_EQ(pump->ReleaseExclusive(), S_OK);

    // The second pointer leads to the same object, so calls made through it join the pump's calls
    // in one record, in the order they were made.
    CComPtr<IInstrumentData> data;
    ASSERT_EQ(pump.QueryInterface(&data), S_OK);
    _InstrChannelInfo* channels = nullptr;
    ASSERT_EQ(data->GetChannels(nullptr, &count, &channels), S_OK);
    ASSERT_EQ(count, 1000);
    EXPECT_EQ(channels[999].words[0], 999u);
    EXPECT_EQ(channels[999].words[13], 4294967295u);
    // The channel words are plain numbers, so freeing the block is enough. Error entries and
    // functions hold strings of their own and go through FreeArray.
    CoTaskMemFree(channels);
    EXPECT_EQ(data->GetChannels(empty, nullptr, &channels), E_POINTER);
    EXPECT_EQ(data->SpecifyChannels(-1, 1), S_OK);
    CComVariant value;
    EXPECT_EQ(data->GetData(6, &value, &flag), S_OK);
    EXPECT_EQ(value, CComVariant(6));
    EXPECT_FALSE(flag);
    EXPECT_EQ(data->SetDataFormat(static_cast<_InstrDataFormat>(2)), S_OK);
    EXPECT_EQ(pump->Terminate(), S_OK);

    // Out pointers appear as out or null, never by address, which keeps the lines the same from
    // run to run. Enumerators appear as numbers, such as 5 for PrintGradient, and 0x40000001
    // appears as 1073741825.
    const std::vector<std::string> expected = {
        "Describe(out, out, out)",
        "Identify(null, 1073741825)",
        R"(Identify("", -1))",
        "RetrieveMethod(out)",
        "RetrieveMethod(null)",
        R"(PrintMethod("<M/>", 7, 5, out))",
        R"(SetupMethod("<M/>", true, false, -2147483648))",
        "SupplyMethodParameters(5)",
        "PrintMethodParameters(1, 2, null)",
        "AtMethodConditions(out)",
        "PrintFunction(1, 2, 3, null)",
        R"(RunFunctions("<F>\"q\"\n</F>"))",
        "EnableRun(true, -3.4028235e+38)",
        "EnableRun(false, 0.1)",
        "TriggerMethod()",
        "Stop(0)",
        "GetStatusDetail(out, out, out)",
        "GetStatus(null, out)",
        "GetErrorInfo(out, out)",
        "GetErrorInfo(out, out)",
        "ShowControlPanel(3)",
        "GetPostRunReport(null)",
        "PrintPostRunReport(1, 2, null)",
        "GetConfiguration(4)",
        "PrintConfiguration(0, out)",
        "GetFunctions(out, out)",
        "GetInstrumentImages(0, out, out)",
        "RequestExclusive(1, out, 2)",
        "RequestExclusive(1, null, 2)",
        "ReleaseExclusive()",
        "GetChannels(null, out, out)",
        R"(GetChannels("", null, out))",
        "SpecifyChannels(-1, 1)",
        "GetData(6, out, out)",
        "SetDataFormat(2)",
        "Terminate()",
    };
    // Read while the program is still running, so every answered call must already be in the file
    // and not wait for the program's exit.
    EXPECT_EQ(tolk::sim::ReadCallRecord(RecordPath()), expected);

    // The last release ends the program.
    data.Release();
    pump.Release();
    AdvanceUntilEnded(server);
}

// Passes one null out pointer per call and valid addresses for the rest, so that each refusal can
// be tied to a single position.
TEST_F(FakeGenericPumpProgramTest, EveryKindOfNullOutPointerReachesTheServer) {
    UseScript("instrument2 yes\n");
    CComPtr<IInstrument> pump;
    ASSERT_EQ(Create(pump), S_OK);
    ServerOf(pump);
    CComPtr<IInstrumentData> data;
    ASSERT_EQ(pump.QueryInterface(&data), S_OK);

    _InstrDescription description{};
    SHORT interfaceCount = 0;
    IID* interfaces = nullptr;
    ASSERT_EQ(pump->Describe(&description, &interfaceCount, &interfaces), S_OK);
    // The count follows the script: "instrument2 yes" adds IID_IInstrument2 after IID_IInstrument.
    ASSERT_EQ(interfaceCount, 2);
    EXPECT_EQ(interfaces[0], IID_IInstrument);
    EXPECT_EQ(interfaces[1], IID_IInstrument2);
    EXPECT_EQ(tolk::BstrToUtf8(description.fullName), "Fake generic pump");
    EXPECT_EQ(description.version1, nullptr);
    EXPECT_TRUE(description.flags[0]);
    tolk::host_wire::FreeValue(description);
    CoTaskMemFree(interfaces);

    // `state`, `flag` and `count` only lend their addresses and are never read. `text` and
    // `entries` start as null because the end of the test checks that the refused calls left them
    // so.
    _InstrStatus state;
    bool flag;
    BSTR text = nullptr;
    LONG count;
    _InstrErrorInfo* entries = nullptr;
    CComVariant value;
    // `recorded` serves twice: as the line expected in the record and as the label of a failing
    // case.
    struct Case {
        std::function<HRESULT()> call;
        const char* recorded;
    };
    const Case cases[] = {
        {[&] { return pump->Describe(nullptr, &interfaceCount, &interfaces); },
         "Describe(null, out, out)"},
        {[&] { return pump->Describe(&description, nullptr, &interfaces); },
         "Describe(out, null, out)"},
        {[&] { return pump->Describe(&description, &interfaceCount, nullptr); },
         "Describe(out, out, null)"},
        {[&] { return pump->GetStatusDetail(&state, &flag, nullptr); },
         "GetStatusDetail(out, out, null)"},
        {[&] { return pump->GetStatusDetail(&state, nullptr, &text); },
         "GetStatusDetail(out, null, out)"},
        {[&] { return pump->GetErrorInfo(nullptr, &entries); }, "GetErrorInfo(null, out)"},
        {[&] { return pump->GetErrorInfo(&count, nullptr); }, "GetErrorInfo(out, null)"},
        {[&] { return pump->GetInstrumentImages(0, &count, nullptr); },
         "GetInstrumentImages(0, out, null)"},
        {[&] { return data->GetData(1, nullptr, &flag); }, "GetData(1, null, out)"},
        {[&] { return data->GetData(1, &value, nullptr); }, "GetData(1, out, null)"},
    };
    // Two Describe lines come first, one from ServerOf and one from the direct call above.
    std::vector<std::string> expected{"Describe(out, out, out)", "Describe(out, out, out)"};
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), E_POINTER) << c.recorded;
        expected.push_back(c.recorded);
    }
    EXPECT_EQ(tolk::sim::ReadCallRecord(RecordPath()), expected);
    // A refused call must not hand out memory through its remaining out pointers, since a caller
    // that sees a failure frees nothing.
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(entries, nullptr);
}

TEST_F(FakeGenericPumpProgramTest, ProgramRefusesBadArgumentsAndScripts) {
    WriteFile(HomePath("bad.script"), "state IDEL\n");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{"--help"}, 0},
        {{"--bogus"}, 2},
        {{"--script"}, 2},
        {{"--script", HomePath("bad.script")}, 2},
        {{"--script", HomePath("missing.script")}, 2},
        {{"--clsid", "not-a-class"}, 2},
        {{"--record", HomePath("missing/r.txt")}, 2},
    };
    for (const Case& c : cases) {
        tolk::testing::ChildProcess program(TOLK_FAKE_GENERIC_PUMP_PROGRAM, c.arguments);
        const std::string first = program.ReadLine();
        // Exit code 0 belongs to the help text alone; an unknown option, a missing or malformed
        // value, and a file that cannot be used all end with 2.
        EXPECT_EQ(program.Wait(), c.exitCode) << c.arguments[0];
        if (c.exitCode == 0) {
            // rfind with position 0 can match only at the very start, which makes this a prefix
            // test.
            EXPECT_EQ(first.rfind("Usage: tolk-fake-generic-pump", 0), 0u);
        }
    }
}

TEST_F(FakeGenericPumpProgramTest, RegServerRegistersTheProgramForItsClass) {
    constexpr CLSID kOther = {
        0x091758DB, 0x519B, 0x45A2, {0xB5, 0x26, 0xF2, 0x25, 0xCD, 0x12, 0x6D, 0x76}};
    // With -RegServer the program registers itself and exits instead of serving, so Wait returns,
    // and the lookup then finds the entry from the test's process.
    tolk::testing::ChildProcess program(TOLK_FAKE_GENERIC_PUMP_PROGRAM,
                                        {"-RegServer", "--clsid", tolk::GuidToString(kOther)});
    EXPECT_EQ(program.Wait(), 0);
    std::string path;
    EXPECT_EQ(tolk::FindLocalServer(kOther, path), S_OK);
    EXPECT_EQ(path, TOLK_FAKE_GENERIC_PUMP_PROGRAM);
}

TEST_F(FakeGenericPumpProgramTest, TheSecondInterfaceCrossesOnlyWhenScripted) {
    UseScript("state IDLE\n");
    CComPtr<IInstrument> pump;
    ASSERT_EQ(Create(pump), S_OK);
    ServerOf(pump);
    CComPtr<IInstrument2> second;
    EXPECT_EQ(pump.QueryInterface(&second), E_NOINTERFACE);
    pump.Release();
    // The first program must be gone before the next Create, or that activation might reach a
    // server still running the old script. The check for an empty set covers a ServerOf that got
    // no usable process id.
    if (!m_servers.empty()) AdvanceUntilEnded(*m_servers.begin());

    UseScript("instrument2 yes\n");
    ASSERT_EQ(Create(second), S_OK);
    ServerOf(second);
    bool atConditions = false;
    EXPECT_EQ(second->AtMethodConditions(&atConditions), S_OK);
    EXPECT_TRUE(atConditions);
    EXPECT_EQ(second->TriggerMethod(), S_OK);
    // The first server's Describe went to the same path but is not expected here: a newly started
    // program begins its record afresh.
    EXPECT_EQ(tolk::sim::ReadCallRecord(RecordPath()),
              (std::vector<std::string>{"Describe(out, out, out)", "AtMethodConditions(out)",
                                        "TriggerMethod()"}));
}

TEST_F(FakeGenericPumpProgramTest, ToldToExitOrHangTheCallerSeesAServerGone) {
    UseScript("exit-on Stop\nhang-on GetStatus\n");
    CComPtr<IInstrument> pump;
    ASSERT_EQ(Create(pump), S_OK);
    int server = ServerOf(pump);
    EXPECT_EQ(pump->Stop(1), RPC_E_DISCONNECTED);
    AdvanceUntilEnded(server);
    // Stop(1) is in the record although its caller got RPC_E_DISCONNECTED, so the call is written
    // down before the program exits.
    EXPECT_EQ(tolk::sim::ReadCallRecord(RecordPath()),
              (std::vector<std::string>{"Describe(out, out, out)", "Stop(1)"}));

    // Drops the pointer to the ended server; the next Create starts another program with the same
    // script.
    pump.Release();
    ASSERT_EQ(Create(pump), S_OK);
    server = ServerOf(pump);
    // The call blocks until its server goes away, so it needs a thread of its own, which
    // std::launch::async guarantees.
    auto hanging = std::async(std::launch::async, [&] {
        _InstrStatus state;
        bool hasErrors;
        return pump->GetStatus(&state, &hasErrors);
    });
    // Two lines, Describe and GetStatus, mean that the call has reached the new server. Only then
    // does an unfinished future show a hanging server and not a call still on its way.
    AdvanceUntil([&] { return tolk::sim::ReadCallRecord(RecordPath()).size() == 2; });
    EXPECT_EQ(hanging.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    ::kill(server, SIGKILL);
    // Returns because the kill above broke the connection; while the server hung, this would have
    // waited with it.
    EXPECT_EQ(hanging.get(), RPC_E_DISCONNECTED);
}

}  // namespace
