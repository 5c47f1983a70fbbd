// The host's operations on the local server in process, with the fake
// generic-pump server registered as the pump-system class: the Identify
// debounce, which calls go on and with what, the ready flag, the status
// detail from the cache, the merged error lists and the answers without an
// instance or an out-pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>

#include "Platform/com/ClassFactory.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/text/Format.h"
#include "Simulators/genericpump/FakeGenericPump.h"
#include "TolkInstrument/DefaultStatusDetail.h"
#include "TolkInstrument/tests/LocalServerFixture.h"

namespace tolk::testing {
namespace {

using tolk::sim::GenericPumpScript;
using tolk::sim::GenericPumpServer;

// Registers the fake as the pump-system class of this process: the n-th
// object made belongs to the n-th script's server (the last serves the
// rest). Each server keeps the record of its calls.
class FakePumpSystems {
public:
    // Needs at least one script: with none, size() - 1 wraps around and the factory would index an
    // empty vector. It must also be constructed before the Identify that is to create the
    // pump-system object, since the class is registered only here.
    explicit FakePumpSystems(const std::vector<std::string>& scripts) {
        for (const std::string& text : scripts) {
            GenericPumpScript script;
            std::string error;
            EXPECT_TRUE(tolk::sim::ParseGenericPumpScript(text, script, error)) << error;
            m_servers.push_back(std::make_shared<GenericPumpServer>(script));
        }
        // With two scripts the first object gets server 0, the second server 1, and a third server
        // 1 again; with one script all objects share server 0 and its record. The lambda holds
        // `this`, so the fake must stay at its address while it is registered, which is why it
        // cannot be copied.
        CComPtr<IClassFactory> factory(new ClassFactory([this](REFIID iid, void** object) {
            auto& server = m_servers[std::min(m_made++, m_servers.size() - 1)];
            return tolk::sim::MakeGenericPumpFactory(server)->CreateInstance(nullptr, iid, object);
        }));
        CoRegisterClassObject(CLSID_Zolan, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                              &m_cookie);
    }
    // The destructor's body runs before the members are destroyed, so the class is withdrawn while
    // m_servers, which the factory reads, still exists.
    ~FakePumpSystems() { CoRevokeClassObject(m_cookie); }
    FakePumpSystems(const FakePumpSystems&) = delete;
    FakePumpSystems& operator=(const FakePumpSystems&) = delete;

    // The calls server `n` received, without the status thread's polls.
    std::vector<std::string> Calls(size_t n) const {
        std::vector<std::string> calls = m_servers[n]->record.Lines();
        // Polls arrive at moments the tests do not control and would upset the comparisons with
        // exact lists. The bracket in the prefix matters: without it nothing would change for the
        // polls, but the match is meant for this operation's name as a whole, and "GetStatus(out,
        // out)" stays in the list either way.
        std::erase_if(calls,
                      [](const std::string& call) { return call.starts_with("GetStatusDetail("); });
        return calls;
    }
    size_t Count(size_t n, const std::string& operation) const {
        const std::vector<std::string> calls = Calls(n);
        return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const auto& c) {
            // The bracket ends the name, so counting "PrintMethod" does not also count
            // "PrintMethodParameters".
            return c.starts_with(operation + "(");
        }));
    }

private:
    std::vector<std::shared_ptr<GenericPumpServer>> m_servers;
    // Counts the objects made so far and so picks the server of the next one; the order in which a
    // test identifies its objects decides which script each gets.
    size_t m_made = 0;
    DWORD m_cookie = 0;
};

class HostForwardingTest : public LocalServerTest {
protected:
    void TearDown() override {
        // As a member, m_objects would otherwise live until the fixture is destroyed, which is
        // after the base class has taken its environment down. The fakes are local to the test
        // bodies, so their class registration has already ended here.
        m_objects.clear();
        LocalServerTest::TearDown();
    }

    // A new host object, kept until the test ends.
    CComPtr<IInstrument> NewHost() {
        m_objects.push_back(NewServer());
        return HostSide(m_objects.back());
    }
    // A new host object identified as "Vordel_1" (instance 0).
    CComPtr<IInstrument> IdentifiedHost() {
        CComPtr<IInstrument> host = NewHost();
        EXPECT_EQ(HostIdentify(host), S_OK);
        return host;
    }
    // Asks once and gives the state. Each call counts for the tests of the ready flag, because a
    // pending "ready to trigger" is used up by the first GetStatus that reports it.
    static _InstrStatus StateOf(IInstrument* host) {
        // Starts at a state that none of the callers expects, so a GetStatus that succeeds without
        // writing a state shows up in their comparison.
        _InstrStatus state = INSTR_NOTFOUND;
        bool hasErrors = true;
        EXPECT_EQ(host->GetStatus(&state, &hasErrors), S_OK);
        return state;
    }
    static std::string DetailOf(IInstrument* host, _InstrStatus* state, bool* hasErrors) {
        CComBSTR detail;
        EXPECT_EQ(host->GetStatusDetail(state, hasErrors, &detail), S_OK);
        return BstrToUtf8(detail);
    }
    // The texts of an error list, which is freed.
    static std::vector<std::string> Texts(LONG count, _InstrErrorInfo* entries) {
        std::vector<std::string> texts;
        // The strings are freed one by one before the array, because the array holds the only
        // pointers to them. An empty list with a null array passes through too: the loop does not
        // run, and CoTaskMemFree ignores null.
        for (LONG i = 0; i < count; ++i) {
            texts.push_back(BstrToUtf8(entries[i].text));
            SysFreeString(entries[i].text);
        }
        CoTaskMemFree(entries);
        return texts;
    }
    static std::vector<std::string> ErrorTexts(IInstrument* host) {
        // With -1 and null as starting values, a call that fails without writing anything leads to
        // an empty list and not to a read through a stray pointer.
        LONG count = -1;
        _InstrErrorInfo* entries = nullptr;
        EXPECT_EQ(host->GetErrorInfo(&count, &entries), S_OK);
        return Texts(count, entries);
    }

    // Holds the server side of each host object made, so that it outlives the local variables of a
    // test. TearDown empties it.
    std::vector<CComPtr<IVordelServer>> m_objects;
};

TEST_F(HostForwardingTest, IdentifyIsDebouncedForSevenSecondsAndThenBorrows) {
    FakePumpSystems fakes({"state IDLE"});
    CComPtr<IInstrument> first = IdentifiedHost();
    EXPECT_EQ(fakes.Calls(0), std::vector<std::string>{"Identify(\"Vordel_1\", 1)"});
    // The first Identify wrote this file. With it removed, its presence later tells whether
    // another Identify wrote it again.
    std::filesystem::remove(StatusFile());

    // Within the window: nothing happens, but a second object still gets
    // instance 0 and works through the first one's registration.
    Clock().Advance(std::chrono::seconds(6));
    EXPECT_EQ(HostIdentify(first), S_OK);
    CComPtr<IInstrument> second = NewHost();
    EXPECT_EQ(HostIdentify(second), S_OK);
    // Both calls at six seconds answered S_OK, yet the pump system still has the one Identify from
    // the start.
    EXPECT_EQ(fakes.Count(0, "Identify"), 1u);
    EXPECT_FALSE(std::filesystem::exists(StatusFile()));
    EXPECT_EQ(second->TriggerMethod(), S_OK);
    EXPECT_EQ(fakes.Count(0, "TriggerMethod"), 1u);

    // Seven seconds after the accepted one: the default file again, the
    // registration borrowed, the call forwarded.
    Clock().Advance(std::chrono::seconds(1));
    // This call comes 6 + 1 = 7 seconds after the accepted one, but only one second after the two
    // that were debounced. That it goes through shows that a debounced call does not restart the
    // window.
    EXPECT_EQ(HostIdentify(second, "Vordel_1", 0x20000000), S_OK);
    EXPECT_EQ(ReadFile(StatusFile()), DefaultStatusDetailText());
    EXPECT_EQ(LogCount("Identify called on previously identified Vordel_1"), 1u);
    // 0x20000000 is 536870912, so the pump system receives the host's value with the lowest bit
    // set as well.
    EXPECT_EQ(fakes.Calls(0).back(), "Identify(\"Vordel_1\", 536870913)");
    _InstrStatus state;
    bool hasErrors;
    DetailOf(second, &state, &hasErrors);
    // The same instance is logged differently for the two objects: "yes" for the second, which
    // borrowed the registration, and "no" for the first, which made it.
    EXPECT_EQ(LogCount("GetStatusDetail system: 0, script: yes"), 1u);
    DetailOf(first, &state, &hasErrors);
    EXPECT_EQ(LogCount("GetStatusDetail system: 0, script: no"), 1u);
}

// The time is taken before the status lock: an Identify that gives up on
// the lock has still started the window.
TEST_F(HostForwardingTest, AnIdentifyThatTimesOutOnTheStatusLockStampsTheTime) {
    FakePumpSystems fakes({"state IDLE"});
    CComPtr<IInstrument> host = NewHost();
    std::promise<void> held, done;
    // The lock is taken on another thread, as it would be by a competing caller. `held` tells the
    // test that the lock is really taken before Identify runs, and `done` keeps it taken until
    // Identify has given up.
    auto holder = std::async(std::launch::async, [&] {
        std::lock_guard guard(Statics().statusLock);
        held.set_value();
        done.get_future().wait();
    });
    held.get_future().wait();
    // Read before the call and cut to whole seconds, the unit in which lastIdentifyTime is
    // compared below.
    const int64_t called =
        std::chrono::duration_cast<std::chrono::seconds>(Clock().WallNow().time_since_epoch())
            .count();
    EXPECT_EQ(HostIdentify(host), E_FAIL);
    // Must come before holder.get(): the thread waits for `done` while get() waits for the thread,
    // so the reverse order would hang.
    done.set_value();
    holder.get();
    EXPECT_EQ(Statics().lastIdentifyTime, called);
    // Giving up leaves nothing half done: instance 0 has no registration, and the pump system was
    // not called.
    EXPECT_EQ(CookieOf(0), 0u);
    EXPECT_TRUE(fakes.Calls(0).empty());
}

TEST_F(HostForwardingTest, ReadyToTriggerIsReportedOnceAfterAnEnableRunThatDoesNotWait) {
    // Two systems are configured because the last part of the test looks at the flag of instance
    // 1, not just at that of the host's own instance.
    PutRegistry(kDunmereKey, "MultiPumps", RegistryValue::FromDword(2));
    FakePumpSystems fakes({"state IDLE"});
    CComPtr<IInstrument> host = IdentifiedHost();

    // The fake reports idle throughout, so the ready state can come only from the flag that the
    // local server keeps. The first status call reports and clears it, and the second gives the
    // pump system's own state again.
    EXPECT_EQ(host->EnableRun(false, 2.5f), S_OK);
    EXPECT_EQ(StateOf(host), INSTR_READYTOTRIGGER);
    EXPECT_EQ(StateOf(host), INSTR_IDLE);

    // A run that waits for the wire is not ready.
    EXPECT_EQ(host->EnableRun(true, 2.5f), S_OK);
    EXPECT_EQ(StateOf(host), INSTR_IDLE);

    // A method for instance 0 clears every instance's flag.
    EXPECT_EQ(host->EnableRun(false, 1), S_OK);
    {
        // The flag is set directly, in place of a run on a second system, and under the status
        // lock because the status thread works with the same table.
        std::lock_guard guard(Statics().statusLock);
        Statics().instances[1].ready = true;
    }
    EXPECT_EQ(host->SetupMethod(CComBSTR("<Method/>"), true, false, 7), S_OK);
    EXPECT_FALSE(Statics().instances[1].ready);
    // The run enabled just before was never reported as ready, so idle here shows that SetupMethod
    // cleared the host's own flag too.
    EXPECT_EQ(StateOf(host), INSTR_IDLE);

    // GetStatus is recorded four times, once for each status call, so it is forwarded even when
    // the answer is then replaced by the ready state.
    EXPECT_EQ(fakes.Calls(0),
              (std::vector<std::string>{
                  "Identify(\"Vordel_1\", 1)", "EnableRun(false, 2.5)", "GetStatus(out, out)",
                  "GetStatus(out, out)", "EnableRun(true, 2.5)", "GetStatus(out, out)",
                  "EnableRun(false, 1)", "SetupMethod(\"<Method/>\", true, false, 7)",
                  "GetStatus(out, out)"}));
}

// A refused run (S_FALSE) is reported ready once too, also with the wire.
TEST_F(HostForwardingTest, ARefusedRunIsReadyOnce) {
    FakePumpSystems fakes({"state IDLE\nrefuse-run yes"});
    CComPtr<IInstrument> host = IdentifiedHost();
    // The host gets S_OK although the pump system refused. Since the first argument is true, an
    // accepted run would leave the state at idle, as in the test above; the ready state therefore
    // comes from the refusal.
    EXPECT_EQ(host->EnableRun(true, 2.5f), S_OK);
    EXPECT_EQ(StateOf(host), INSTR_READYTOTRIGGER);
    EXPECT_EQ(StateOf(host), INSTR_IDLE);
}

// Calls each operation before any Identify, with and without its out-pointer, and then repeats
// some of them on an identified host. One fake serves all objects, so its record covers the whole
// test.
TEST_F(HostForwardingTest, WithoutAnInstanceOrAnOutPointer) {
    FakePumpSystems fakes({"state IDLE"});
    CComPtr<IInstrument> host = NewHost();
    CComPtr<IInstrumentData> data;
    ASSERT_EQ(host->QueryInterface(IID_IInstrumentData, reinterpret_cast<void**>(&data)), S_OK);
    CComBSTR text;
    bool flag = false;
    LONG count = 0;
    SHORT shortCount = 0;
    IID* iids = nullptr;
    _InstrDescription description{};
    _InstrErrorInfo* errors = nullptr;
    _InstrFunction* functions = nullptr;
    _InstrChannelInfo* channels = nullptr;
    BSTR* images = nullptr;
    VARIANT value{};
    _InstrStatus state = INSTR_IDLE;
    // In general a missing out-pointer is found first and gives E_POINTER, and only then does the
    // missing instance give E_FAIL. GetStatus differs: even with a null pointer it answers E_FAIL,
    // so there the instance is checked first. E_NOTIMPL and S_OK mark operations whose answer does
    // not depend on an instance. The lambdas share the locals above by reference.
    const struct {
        const char* name;
        std::function<HRESULT()> call;
        HRESULT answer;
    } cases[] = {
        {"RetrieveMethod", [&] { return host->RetrieveMethod(&text); }, E_FAIL},
        {"RetrieveMethod null", [&] { return host->RetrieveMethod(nullptr); }, E_POINTER},
        {"SetupMethod", [&] { return host->SetupMethod(text, true, true, 1); }, E_FAIL},
        {"SupplyMethodParameters", [&] { return host->SupplyMethodParameters(1); }, E_FAIL},
        {"PrintMethodParameters null", [&] { return host->PrintMethodParameters(1, 2, nullptr); },
         E_POINTER},
        {"AtMethodConditions null", [&] { return host->AtMethodConditions(nullptr); }, E_POINTER},
        {"AtMethodConditions", [&] { return host->AtMethodConditions(&flag); }, E_FAIL},
        {"PrintFunction null", [&] { return host->PrintFunction(1, 2, 3, nullptr); }, E_POINTER},
        {"RunFunctions", [&] { return host->RunFunctions(text); }, E_FAIL},
        {"EnableRun", [&] { return host->EnableRun(false, 1); }, E_FAIL},
        {"TriggerMethod", [&] { return host->TriggerMethod(); }, E_FAIL},
        {"Stop", [&] { return host->Stop(0); }, E_FAIL},
        {"Describe", [&] { return host->Describe(&description, &shortCount, &iids); }, E_FAIL},
        {"Describe null", [&] { return host->Describe(&description, nullptr, &iids); }, E_POINTER},
        {"GetStatus", [&] { return host->GetStatus(&state, &flag); }, E_FAIL},
        {"GetStatus null", [&] { return host->GetStatus(nullptr, &flag); }, E_FAIL},
        {"GetStatusDetail", [&] { return host->GetStatusDetail(&state, &flag, &text); }, E_FAIL},
        {"GetErrorInfo", [&] { return host->GetErrorInfo(&count, &errors); }, E_FAIL},
        {"GetErrorInfo null", [&] { return host->GetErrorInfo(&count, nullptr); }, E_POINTER},
        {"ShowControlPanel", [&] { return host->ShowControlPanel(0); }, E_NOTIMPL},
        {"GetPostRunReport null", [&] { return host->GetPostRunReport(nullptr); }, E_POINTER},
        {"PrintPostRunReport", [&] { return host->PrintPostRunReport(0, 0, &text); }, E_NOTIMPL},
        {"PrintPostRunReport null", [&] { return host->PrintPostRunReport(0, 0, nullptr); },
         E_POINTER},
        {"GetConfiguration", [&] { return host->GetConfiguration(0); }, S_OK},
        {"PrintConfiguration null", [&] { return host->PrintConfiguration(0, nullptr); },
         E_POINTER},
        {"PrintConfiguration", [&] { return host->PrintConfiguration(0, &text); }, S_OK},
        {"GetFunctions null", [&] { return host->GetFunctions(nullptr, &functions); }, E_POINTER},
        {"GetFunctions", [&] { return host->GetFunctions(&count, &functions); }, E_FAIL},
        {"GetInstrumentImages", [&] { return host->GetInstrumentImages(0, &count, &images); },
         E_FAIL},
        {"Terminate", [&] { return host->Terminate(); }, E_FAIL},
        {"ReleaseExclusive", [&] { return host->ReleaseExclusive(); }, S_OK},
        {"GetChannels null", [&] { return data->GetChannels(text, &count, nullptr); }, E_POINTER},
        {"GetChannels", [&] { return data->GetChannels(text, &count, &channels); }, E_FAIL},
        {"SpecifyChannels", [&] { return data->SpecifyChannels(1, 2); }, E_FAIL},
        {"GetData null", [&] { return data->GetData(1, &value, nullptr); }, E_POINTER},
        {"GetData", [&] { return data->GetData(1, &value, &flag); }, E_FAIL},
        {"SetDataFormat", [&] { return data->SetDataFormat(_InstrDataFormat{}); }, E_FAIL},
    };
    for (const auto& c : cases) EXPECT_EQ(c.call(), c.answer) << c.name;
    // Before any Identify the host may take the instrument.
    flag = false;
    // The flag is set to false beforehand, so true can only have been written by the call. The
    // second request shows that here a null out-pointer is accepted.
    EXPECT_EQ(host->RequestExclusive(1, &flag, 2), S_OK);
    EXPECT_TRUE(flag);
    EXPECT_EQ(host->RequestExclusive(1, nullptr, 2), S_OK);

    // Identified, a missing out-pointer of the status calls is logged and
    // answered with success, having set what came before it; the others
    // still answer E_POINTER and nothing reaches the pump system.
    CComPtr<IInstrument> identified = IdentifiedHost();
    // Idle is also what the fake would report. INSTR_UNKNOWN afterwards thus shows that the call
    // wrote its starting value and stopped before the pump system was asked.
    state = INSTR_IDLE;
    EXPECT_EQ(identified->GetStatus(&state, nullptr), S_OK);
    EXPECT_EQ(state, INSTR_UNKNOWN);
    state = INSTR_IDLE;
    EXPECT_EQ(identified->GetStatusDetail(&state, &flag, nullptr), S_OK);
    EXPECT_EQ(state, INSTR_UNKNOWN);
    EXPECT_EQ(identified->GetStatusDetail(nullptr, &flag, &text), S_OK);
    EXPECT_EQ(identified->RetrieveMethod(nullptr), E_POINTER);
    EXPECT_EQ(identified->ShowControlPanel(0), E_NOTIMPL);
    // The single Identify is all that arrived in the whole test, so the calls made without an
    // instance did not reach the pump system either.
    EXPECT_EQ(fakes.Calls(0), std::vector<std::string>{"Identify(\"Vordel_1\", 1)"});
}

TEST_F(HostForwardingTest, StatusDetailComesFromTheCacheInFourteenLines) {
    // Polls, should one come, keep the state the cache holds before the first.
    FakePumpSystems fakes({"state UNKNOWN"});
    CComPtr<IInstrument> host = IdentifiedHost();
    // Both start at the opposite of what is expected, so the checks after the call prove that they
    // were written.
    _InstrStatus state = INSTR_IDLE;
    bool hasErrors = true;
    EXPECT_EQ(DetailOf(host, &state, &hasErrors),
              "<ZolanStatusDetail>\r\n<State>Idle</State>\r\n<Flow>0.00</Flow>\r\n"
              "<FlowUnits>mL/min</FlowUnits>\r\n<CompositionA>0.0</CompositionA>\r\n"
              "<CompositionB>0.0</CompositionB>\r\n<CompositionC>0.0</CompositionC>\r\n"
              "<CompositionD>0.0</CompositionD>\r\n<RunTime>0.00</RunTime>\r\n"
              "<Pressure>0</Pressure>\r\n<FlowSourceA>1</FlowSourceA>\r\n"
              "<FlowSourceB>1</FlowSourceB>\r\n<VentState>System</VentState>\r\n"
              "</ZolanStatusDetail>\r\n");
    // The two states have different sources: the out-parameter is the cached state, still unknown,
    // while "Idle" in the text is the default used when no detail has been cached.
    EXPECT_EQ(state, INSTR_UNKNOWN);
    EXPECT_FALSE(hasErrors);
    EXPECT_TRUE(LogHas("NULL XML returned to Orvane"));

    // What a poll stored; the module elements stay out of the reply.
    {
        std::lock_guard guard(Statics().statusLock);
        // The entry is a reference into the shared table, so it is used only inside this block,
        // while the lock is held. State, error flag and text are set together, and the reply below
        // is made from all three.
        InstanceEntry& entry = Statics().instances[0];
        entry.cachedState = INSTR_RUNNING;
        entry.cachedHasErrors = true;
        entry.cachedStatusDetail =
            "<ZolanStatusDetail><State>Running</State><Flow>12.345</Flow>"
            "<FlowUnits>mL/min</FlowUnits><CompositionA>62.56</CompositionA>"
            "<CompositionB>37.44</CompositionB><CompositionC>0</CompositionC>"
            "<CompositionD>0</CompositionD><RunTime>1.004</RunTime><Pressure>1450</Pressure>"
            "<FlowSourceA>2</FlowSourceA><FlowSourceB>1</FlowSourceB>"
            "<VentState>Column</VentState><Vordel1><Flow>3</Flow></Vordel1></ZolanStatusDetail>";
    }
    // Values are formatted anew: flows and run time with two decimals (12.345 gives 12.35, 1.004
    // gives 1.00), compositions with one (62.56 gives 62.6, 37.44 gives 37.4). The Flow of 3
    // inside Vordel1 must not replace the root's own 12.35.
    EXPECT_EQ(DetailOf(host, &state, &hasErrors),
              "<ZolanStatusDetail>\r\n<State>Running</State>\r\n<Flow>12.35</Flow>\r\n"
              "<FlowUnits>mL/min</FlowUnits>\r\n<CompositionA>62.6</CompositionA>\r\n"
              "<CompositionB>37.4</CompositionB>\r\n<CompositionC>0.0</CompositionC>\r\n"
              "<CompositionD>0.0</CompositionD>\r\n<RunTime>1.00</RunTime>\r\n"
              "<Pressure>1450</Pressure>\r\n<FlowSourceA>2</FlowSourceA>\r\n"
              "<FlowSourceB>1</FlowSourceB>\r\n<VentState>Column</VentState>\r\n"
              "</ZolanStatusDetail>\r\n");
    EXPECT_EQ(state, INSTR_RUNNING);
    EXPECT_TRUE(hasErrors);
    EXPECT_EQ(fakes.Count(0, "GetStatusDetail"), 0u);
}

// The first instance's entries all come through; a second instance is asked
// only while fewer than five are held, and its entries follow in order.
TEST_F(HostForwardingTest, ErrorListsOfTheInstancesAreMerged) {
    PutRegistry(kDunmereKey, "MultiPumps", RegistryValue::FromDword(2));
    std::string twelve;
    // Twelve entries are well above the limit of five, so getting them all back shows that the
    // limit governs asking further instances and does not cut the first one's list.
    for (int i = 1; i <= 12; ++i) twelve += Format("error 3 %d first %d\n", i, i);
    FakePumpSystems fakes({twelve, "error 2 1 second 1\nerror 1 2 second 2\n"});
    CComPtr<IInstrument> host = IdentifiedHost();
    // The host was identified first and so has the first script. This object, identified as
    // Vordel_2 through the script side, becomes the second pump-system object and gets the second
    // script.
    m_objects.push_back(NewServer());
    ASSERT_EQ(ScriptIdentify(m_objects.back(), "Vordel_2"), S_OK);

    const std::vector<std::string> first = ErrorTexts(host);
    ASSERT_EQ(first.size(), 12u);
    EXPECT_EQ(first.front(), "first 1");
    EXPECT_EQ(first.back(), "first 12");
    EXPECT_EQ(fakes.Count(1, "GetErrorInfo"), 0u);

    // The first read took the twelve entries away. The first instance now gives none, 0 is below
    // five, and so the second instance is asked; a third read finds both empty.
    EXPECT_EQ(ErrorTexts(host), (std::vector<std::string>{"second 1", "second 2"}));
    EXPECT_EQ(fakes.Count(1, "GetErrorInfo"), 1u);
    EXPECT_TRUE(ErrorTexts(host).empty());
}

// The first instance holding `GetParam()` entries: below five the second
// instance is asked and its entries follow in instance order; at five it is
// not asked.
class ErrorListRoomTest : public HostForwardingTest, public ::testing::WithParamInterface<int> {};

// With 4 held, the second instance is asked and five entries come back, "second 1" last. With 5
// held, only the first instance's entries come back and the second gets no GetErrorInfo call.
TEST_P(ErrorListRoomTest, ASecondInstanceIsAskedOnlyBelowFiveEntries) {
    const int held = GetParam();
    PutRegistry(kDunmereKey, "MultiPumps", RegistryValue::FromDword(2));
    std::string first;
    std::vector<std::string> expected;
    for (int i = 1; i <= held; ++i) {
        first += Format("error 3 %d first %d\n", i, i);
        expected.push_back(Format("first %d", i));
    }
    FakePumpSystems fakes({first, "error 2 1 second 1\n"});
    CComPtr<IInstrument> host = IdentifiedHost();
    m_objects.push_back(NewServer());
    ASSERT_EQ(ScriptIdentify(m_objects.back(), "Vordel_2"), S_OK);
    const bool asked = held < 5;
    if (asked) expected.push_back("second 1");
    EXPECT_EQ(ErrorTexts(host), expected);
    EXPECT_EQ(fakes.Count(1, "GetErrorInfo"), asked ? 1u : 0u);
}

// 4 and 5 are the two sides of the limit, and 2 is a value clearly below it.
INSTANTIATE_TEST_SUITE_P(EntriesOfTheFirst, ErrorListRoomTest, ::testing::Values(2, 4, 5));

// Makes each call once with its own numbers and compares the complete record, so a swapped
// argument, a call sent twice or one left out shows up.
TEST_F(HostForwardingTest, CallsGoToTheInstanceWithTheHostsArguments) {
    FakePumpSystems fakes({"state IDLE\nprinted Own text\nmethod <Method/>"});
    CComPtr<IInstrument> host = IdentifiedHost();
    CComPtr<IInstrumentData> data;
    ASSERT_EQ(host->QueryInterface(IID_IInstrumentData, reinterpret_cast<void**>(&data)), S_OK);
    CComBSTR text;
    EXPECT_EQ(host->RetrieveMethod(&text), S_OK);
    EXPECT_EQ(BstrToUtf8(text), "<Method/>");
    // Taking the address of a CComBSTR does not free what it holds, so the text is emptied before
    // it serves as an out-parameter again. Otherwise the old string would leak.
    text.Empty();
    EXPECT_EQ(host->PrintFunction(1, 2, 3, &text), S_OK);
    EXPECT_EQ(BstrToUtf8(text), "Own text");
    // A method without generic pumps prints as the pump system's text alone.
    text.Empty();
    EXPECT_EQ(host->PrintMethod(CComBSTR("<Method/>"), 3, PrintSummary, &text), S_OK);
    EXPECT_EQ(BstrToUtf8(text), "Own text");
    bool flag = false;
    EXPECT_EQ(host->AtMethodConditions(&flag), S_OK);
    EXPECT_EQ(host->RunFunctions(CComBSTR("<Functions/>")), S_OK);
    EXPECT_EQ(host->TriggerMethod(), S_OK);
    EXPECT_EQ(host->Stop(4), S_OK);
    EXPECT_EQ(host->RequestExclusive(5, &flag, 6), S_OK);
    EXPECT_EQ(host->ReleaseExclusive(), S_OK);
    EXPECT_EQ(data->SpecifyChannels(8, 9), S_OK);
    EXPECT_EQ(host->Terminate(), S_OK);
    // Numbers and texts arrive as the host gave them, PrintSummary being recorded as 2. The list
    // is compared in order, so it also shows that no status call or second Identify slipped in
    // between.
    EXPECT_EQ(fakes.Calls(0),
              (std::vector<std::string>{
                  "Identify(\"Vordel_1\", 1)", "RetrieveMethod(out)", "PrintFunction(1, 2, 3, out)",
                  "PrintMethod(\"<Method/>\", 3, 2, out)", "AtMethodConditions(out)",
                  "RunFunctions(\"<Functions/>\")", "TriggerMethod()", "Stop(4)",
                  "RequestExclusive(5, out, 6)", "ReleaseExclusive()", "SpecifyChannels(8, 9)",
                  "Terminate()"}));
    EXPECT_TRUE(LogHas("Terminate"));
}

}  // namespace
}  // namespace tolk::testing
