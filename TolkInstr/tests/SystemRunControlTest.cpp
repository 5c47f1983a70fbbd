// Run control of the pump system: setup with its detector addresses and
// organizer valve change, arming, the trigger delay and the detector
// trigger, stopping, flow and the exclusive-use calls.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "Simulators/gpibbus/TestBus.h"
#include "TolkInstr/method/ZolanSystemMethod.h"
#include "TolkInstr/rivok/RivokRecords.h"
#include "TolkInstr/tests/SystemObjectFixture.h"

namespace tolk::testing {
namespace {

using std::chrono::seconds;

// Exercises setup, arming, triggering and stopping of a CZolanSystem and checks what reaches the
// modules and detectors, in which order and after which sleeps. Where modules are needed, the
// slots are filled in the registry before Identify, and method text then goes in through Setup.
// The factory in FakeSystem fills m_fakes, whose flags choose how a module answers, while the
// calls land in m_journal, which is cleared before a measured step so that earlier calls do not
// count. Journal slots count from 0, but the generic slots given to MethodText count from 1.
constexpr const char* kDetectorKey = "Software\\Dunmere\\Vozodo\\Hollin\\GPIBComms\\DETECTOR%d";
// The first number is the configuration, the second the detector within it; both count from 1.
constexpr const char* kConfigurationDetectorKey =
    "Software\\Dunmere\\Vozodo\\Hollin\\GPIBComms\\Current Configuration %d\\DETECTOR%d";

class SystemRunControlTest : public SystemObjectTest {
protected:
    // The sleeps made from now on.
    std::vector<Clock::Duration> SleepsAfter(size_t before) {
        // A copy is held because both iterators must come from the same vector. The argument must
        // be an earlier size of this list, or the range would start past its end.
        const auto all = Clock().Sleeps();
        return {all.begin() + static_cast<long>(before), all.end()};
    }
    static std::vector<int> Detectors(const CZolanSystem& system) {
        std::vector<int> addresses;
        // The address list has no count; -1 ends it, also when no address was found.
        for (const int* a = system.DetectorAddresses(); *a != -1; ++a) addresses.push_back(*a);
        return addresses;
    }
    // Valves count from 1 here, while InitialValve in the method counts from 0: valve 3 is
    // InitialValve[2].
    static void SetValveType(int valve, const char* type) {
        PutRegistry(Format("%s\\V%d", ZolanModuleKey("Rivok_1").c_str(), valve), "Type",
                    RegistryValue::FromString(type));
    }
};

TEST_F(SystemRunControlTest, TriggerWaitsOutTheTriggerDelayAfterSetup) {
    CZolanSystem system("Vordel_1");
    size_t before = Clock().Sleeps().size();
    EXPECT_TRUE(system.TriggerMethod());
    EXPECT_EQ(SleepsAfter(before), std::vector<Clock::Duration>{seconds(1)})
        << "no setup yet: no delay";

    EXPECT_TRUE(Setup(system, MethodText()));
    // Three seconds pass between setup and trigger; the trigger is then expected to make its usual
    // one-second sleep and a further one of five seconds.
    Clock().Advance(seconds(3));
    // Read again after Setup, so that sleeps made during the setup are not taken for the
    // trigger's.
    before = Clock().Sleeps().size();
    system.TriggerMethod();
    EXPECT_EQ(SleepsAfter(before), (std::vector<Clock::Duration>{seconds(1), seconds(5)}));
}

TEST_F(SystemRunControlTest, DetectorAddressesAreValidDistinctAndAtMostTen) {
    CZolanSystem system("Vordel_1");
    // Only 5 survives: 0, 1 and 31 are refused as addresses. The empty method text does not matter
    // here, since the addresses are gathered even so.
    const int plain[] = {1, 31, 0, 5};
    for (int i = 0; i < 4; ++i) SetRegistryInt(Format(kDetectorKey, i + 1), "Address", plain[i]);
    Setup(system, "");
    EXPECT_EQ(Detectors(system), std::vector<int>{5});

    // Detectors 1 and 4 now both hold 5, and the list must still name it once.
    SetRegistryInt(Format(kDetectorKey, 1), "Address", 5);
    Setup(system, "");
    EXPECT_EQ(Detectors(system), std::vector<int>{5}) << "a repeat is not added";

    // Several pumps: the sixteen keys of the configurations, configuration
    // 1 first; the plain keys are not read.
    SetRegistryInt("Software\\Dunmere\\Vozodo", "MultiPumps", 2);
    // The addresses fall by one from key to key: configuration 1 holds 30 to 27, configuration 2
    // holds 26 to 23, and configuration 3 starts with 22 and 21. Those two fill the list to ten,
    // so 20 down to 15 are left out.
    for (int configuration = 1; configuration <= 4; ++configuration)
        for (int detector = 1; detector <= 4; ++detector)
            SetRegistryInt(Format(kConfigurationDetectorKey, configuration, detector), "Address",
                           30 - (configuration - 1) * 4 - (detector - 1));
    Setup(system, "");
    EXPECT_EQ(Detectors(system), (std::vector<int>{30, 29, 28, 27, 26, 25, 24, 23, 22, 21}));
}

TEST_F(SystemRunControlTest, DetectorsSeeTheGroupTriggerUnlessTriggeredByContactClosure) {
    sim::TestBus bus;
    auto detector = bus.AddScriptedDevice(7);
    SetRegistryInt(Format(kDetectorKey, 1), "Address", 7);
    CZolanSystem system("Vordel_1");
    ASSERT_TRUE(Setup(system, MethodText()));
    system.TriggerMethod();
    EXPECT_EQ(detector->Triggers(), 1);
    EXPECT_TRUE(LogHas("Triggering detector at IEEE address 7"));

    SetRegistryInt("Software\\Dunmere\\Vozodo\\Hollin\\Instruments",
                   "Detector Triggered By Contact Closure", 1);
    // The method is set up again after the registry change, and the trigger count must then stay
    // at the 1 reached before.
    ASSERT_TRUE(Setup(system, MethodText()));
    system.TriggerMethod();
    EXPECT_EQ(detector->Triggers(), 1);
}

TEST_F(SystemRunControlTest, OrganizerGetsItsMethodOnlyForAValveChange) {
    FillSlot("Vordel1", "Tamber_1");
    FillSlot("Rivok", "Rivok_1");
    SetValveType(1, "2-Position Valve");
    SetValveType(2, "3-Position Valve");
    SetValveType(3, "Regeneration Valve");
    auto system = FakeSystem();
    Identify(*system);
    // This record is set once for all cases, and the expectations rely on it staying 2, 1, 1. If
    // the setup with valve 1 at 1 altered it, the next case, with valve 1 at 2, would count as a
    // change.
    const uint32_t last[] = {2, 1, 1};
    std::copy(std::begin(last), std::end(last), lastRivokValvePositions);
    struct Case {
        int valve1, valve3;
        bool sent;
    };
    // Against the record 2, 1, 1, valve 1 at 2 and valve 3 at 1 are no change, while valve 1 at 1
    // or valve 3 at 2 or 3 is. A 12 never counts as a change, although it differs from the
    // recorded 1; valve 2 holds it in every case.
    const Case cases[] = {{2, 12, false}, {1, 12, true}, {2, 1, false}, {2, 2, true}, {2, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.valve1 << " " << c.valve3);
        const std::string text = MethodText([&](ZolanMethod& method) {
            method.GetRivokModule(false)->InitialValve[0] = c.valve1;
            method.GetRivokModule(false)->InitialValve[1] = 12;
            method.GetRivokModule(false)->InitialValve[2] = c.valve3;
        });
        m_journal.clear();
        const size_t before = Clock().Sleeps().size();
        EXPECT_TRUE(Setup(*system, text));
        if (c.sent) {
            // For a valve change the flow is switched off on both modules first, then the
            // organizer takes its method ahead of the pump. Without a change there is no flow
            // switching and no call to the organizer at all.
            EXPECT_EQ(m_journal, (Journal{"slot0:SetPump(0)", "slot4:SetPump(0)",
                                          "slot4:SetMethod(1)", "slot0:SetMethod(1)"}));
            EXPECT_EQ(SleepsAfter(before), (std::vector<Clock::Duration>{seconds(2), seconds(2)}));
        } else {
            EXPECT_EQ(m_journal, Journal{"slot0:SetMethod(1)"});
        }
    }
}

// A valve position that the registry does not describe reads -1 from the
// method; it must not reach the organizer as a position.
TEST_F(SystemRunControlTest, UndescribedValvesStayWhereTheyAre) {
    FillSlot("Rivok", "Rivok_1");
    // Only valve 3 gets a type, which leaves valves 1 and 2 undescribed. Valve 3 is given a
    // position below so that the organizer still has something to be sent.
    SetValveType(3, "Regeneration Valve");
    auto system = FakeSystem();
    Identify(*system);
    // Valve 1 at a position that the registry no longer describes.
    const std::string text = MethodText([](ZolanMethod& method) {
        method.GetRivokModule(false)->InitialValve[0] = 2;
        method.GetRivokModule(false)->InitialValve[2] = 3;
    });
    EXPECT_TRUE(Setup(*system, text));
    EXPECT_EQ(Calls("slot4:SetMethod"), Journal{"slot4:SetMethod(1)"});
    const uint32_t* valves = system->SystemMethod()->m_rivok.m_initialValve;
    // These are the positions held by the system's own method after setup. Valve 1 was set to 2 in
    // the text and valve 2 was not set, yet both must end as unchanged.
    EXPECT_EQ(valves[0], CRivokMethod::kValveUnchanged);
    EXPECT_EQ(valves[1], CRivokMethod::kValveUnchanged);
    EXPECT_TRUE(LogHas("Rivok valve 1 has no position in the method"));
}

TEST_F(SystemRunControlTest, EmptyOrIncompatibleMethodsFailWithOneEntryEach) {
    FillSlot("Vordel1", "Acme#1");
    FillSlot("Vordel2", "Tamber_2");
    auto system = FakeSystem();
    Identify(*system);
    m_journal.clear();

    EXPECT_FALSE(Setup(*system, "ab"));
    EXPECT_EQ(EntryTexts(*system), Journal{"Method is empty"});
    EXPECT_TRUE(m_journal.empty()) << "no module touched";

    // Entries stay until they are cleared, so the text of the first failure would otherwise appear
    // in the next comparison.
    system->ClearAlarms();
    m_journal.clear();
    // The generic pump of slot 1 has no section; slots 2 to 4 have sections
    // but no generic pump.
    EXPECT_FALSE(Setup(*system, MethodText({}, {2, 3, 4})));
    // Three sections without a pump give one entry between them, not three.
    EXPECT_EQ(
        EntryTexts(*system),
        (Journal{"Incompatible method - one or more online instruments have no method",
                 "Incompatible method - an online instrument cannot be found for the method"}));
    EXPECT_EQ(m_journal, Journal{"slot1:SetMethod(1)"}) << "the other modules are still set up";

    // With a section for slot 1 the setup succeeds. The false argument shows up as SetMethod(0),
    // and the 7 passed on by Setup reaches the generic pump's call.
    m_journal.clear();
    EXPECT_TRUE(Setup(*system, MethodText({}, {1}), false));
    EXPECT_EQ(m_journal, (Journal{"slot0:SetupMethodPassThrough(7)", "slot1:SetMethod(0)"}));
}

// A module that cannot be reached for its download, or refuses it, refuses
// the method with an entry naming it; the other modules are still set up.
TEST_F(SystemRunControlTest, AModuleThatDoesNotTakeItsMethodRefusesIt) {
    FillSlot("Vordel1", "Tamber_1");
    FillSlot("Vordel2", "Tamber_2");
    FillSlot("Vordel3", "Acme#3");
    FillSlot("Rivok", "Rivok_1");
    SetValveType(1, "2-Position Valve");
    auto system = FakeSystem();
    Identify(*system);
    struct Case {
        const char* what;
        int slot;
        bool reached;
        Journal calls;
        std::string entry;
    };
    // The organizer comes first, then the pumps by slot. Slot 2 holds the generic pump, so its
    // download is the pass-through call.
    const Journal all{"slot4:SetMethod(1)", "slot0:SetMethod(1)", "slot1:SetMethod(1)",
                      "slot2:SetupMethodPassThrough(7)"};
    // Only the unbound module lacks a download call, because it fails before the download; a
    // module that refuses has been called and appears in the journal.
    const Case cases[] = {
        {"unbound",
         0,
         false,
         {"slot4:SetMethod(1)", "slot1:SetMethod(1)", "slot2:SetupMethodPassThrough(7)"},
         "slot0 did not take its method: no instrument answers"},
        {"refused", 1, true, all, "slot1 did not take its method: the module refused the download"},
        {"generic pump refused", 2, true, all,
         "slot2 did not take its method: the module refused the download"},
        {"organizer refused", 4, true, all,
         "slot4 did not take its method: the module refused the download"},
    };
    const std::string text = MethodText(
        [](ZolanMethod& method) { method.GetRivokModule(false)->InitialValve[0] = 2; }, {3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every module's flags are written in each round, which also undoes the failure of the
        // round before. The setMethodAnswer flag governs the generic pump's pass-through download
        // as well.
        for (auto& [slot, fake] : m_fakes) {
            fake->prepareAnswer = slot != c.slot || c.reached;
            fake->setMethodAnswer = slot != c.slot;
        }
        // The method asks for valve 1 at 2, so a recorded 1 makes it a change in each round.
        // Without a change the organizer would get no method and slot4 would be missing from the
        // calls.
        lastRivokValvePositions[0] = 1;
        system->ClearAlarms();
        m_journal.clear();
        EXPECT_FALSE(Setup(*system, text));
        // Only downloads are kept, since the valve change also journals the flow being switched
        // off.
        Journal downloads;
        for (const std::string& call : m_journal)
            if (call.find(":SetMethod") != std::string::npos ||
                call.find(":SetupMethodPassThrough") != std::string::npos)
                downloads.push_back(call);
        EXPECT_EQ(downloads, c.calls);
        EXPECT_EQ(EntryTexts(*system), Journal{c.entry});
    }
}

// After a method that was not taken, EnableRun and TriggerMethod start no
// module and no detector, until a method is taken again.
TEST_F(SystemRunControlTest, ARunOfAMethodNotTakenStartsNothing) {
    sim::TestBus bus;
    auto detector = bus.AddScriptedDevice(7);
    SetRegistryInt(Format(kDetectorKey, 1), "Address", 7);
    FillSlot("Vordel1", "Tamber_1");
    auto system = FakeSystem();
    Identify(*system);
    m_fakes[0]->setMethodAnswer = false;
    EXPECT_FALSE(Setup(*system, MethodText()));
    m_journal.clear();
    // EnableRun still answers true although it arms nothing; it is TriggerMethod that reports the
    // failure.
    EXPECT_TRUE(system->EnableRun(false, 1));
    EXPECT_FALSE(system->TriggerMethod());
    EXPECT_TRUE(m_journal.empty()) << ::testing::PrintToString(m_journal);
    EXPECT_EQ(detector->Triggers(), 0);

    m_fakes[0]->setMethodAnswer = true;
    ASSERT_TRUE(Setup(*system, MethodText()));
    m_journal.clear();
    system->EnableRun(false, 1);
    EXPECT_TRUE(system->TriggerMethod());
    EXPECT_EQ(m_journal, (Journal{"slot0:EnableRun(1.00)", "slot0:TriggerMethod"}));
    EXPECT_EQ(detector->Triggers(), 1);
}

// A method outside the shipped schema reaches no module: one entry holds the
// first problem.
TEST_F(SystemRunControlTest, AMethodOutsideTheSchemaReachesNoModule) {
    FillSlot("Vordel1", "Tamber_1");
    auto system = FakeSystem();
    Identify(*system);
    m_journal.clear();
    std::string text = MethodText();
    const size_t limit = text.find("<HighPressureLimit>");
    ASSERT_NE(limit, std::string::npos);
    // The replaced range stops before the closing tag, so the text stays well-formed XML and fails
    // on the value alone.
    text.replace(limit, text.find("</HighPressureLimit>") - limit, "<HighPressureLimit>999999");
    EXPECT_FALSE(Setup(*system, text));
    EXPECT_TRUE(m_journal.empty()) << ::testing::PrintToString(m_journal);
    const Journal entries = EntryTexts(*system);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].find("Element 'HighPressureLimit'"), std::string::npos) << entries[0];
}

TEST_F(SystemRunControlTest,
       EnableRunGivesOwnModulesTheMethodRunTimeAndGenericPumpsOnePassThrough) {
    FillSlot("Vordel1", "Tamber_1");
    FillSlot("Vordel2", "Acme#2");
    auto system = FakeSystem();
    Identify(*system);
    const std::string text = MethodText([](ZolanMethod& method) { method.RunTime = 12.5f; }, {2});
    ASSERT_TRUE(Setup(*system, text));
    m_journal.clear();
    // A run time of 0 makes the tube's own module use the method's 12.5, while the generic pump is
    // passed the 0 as it is. The second call gives the own module its 3 and does not reach the
    // generic pump again.
    EXPECT_TRUE(system->EnableRun(true, 0));
    EXPECT_TRUE(system->EnableRun(true, 3));
    EXPECT_EQ(m_journal, (Journal{"slot0:EnableRun(12.50)", "slot1:EnableRunPassThrough(0.00)",
                                  "slot0:EnableRun(3.00)"}));
    EXPECT_TRUE(system->SystemMethod()->WaitForWireTrigger());

    // A new setup lets the generic pump be armed once more, this time with the 4 given below.
    ASSERT_TRUE(Setup(*system, text));
    m_journal.clear();
    system->EnableRun(false, 4);
    EXPECT_EQ(Calls("slot1"), Journal{"slot1:EnableRunPassThrough(4.00)"}) << "once per setup";
}

TEST_F(SystemRunControlTest, StopReachesOnlineModulesAndStopsTheirRunClocks) {
    FillSlot("Vordel1", "Tamber_1");
    FillSlot("Vordel2", "Tamber_2");
    FillSlot("Vordel3", "Tamber_3");
    auto system = FakeSystem();
    // Identify has the factory make the modules, so the pointers used below are those it stores
    // after this clear.
    m_fakes.clear();
    Identify(*system);
    m_fakes[0]->AddInstrument();
    m_fakes[1]->AddInstrument();
    // The second module has an instrument but is offline, so neither its Stop nor its clock is
    // called. The third answers false, which makes the whole Stop false, and it was given no
    // instrument whose clock could be stopped.
    m_fakes[1]->online = false;
    m_fakes[2]->stopAnswer = false;
    m_journal.clear();
    EXPECT_FALSE(system->Stop());
    EXPECT_EQ(m_journal, (Journal{"slot0:Stop", "slot0:StopRuntimeClock", "slot2:Stop"}));
}

TEST_F(SystemRunControlTest, AStopBesideThePollWaitsForAModuleThePollIsOnlyReading) {
    FillSlot("Vordel1", "Tamber_1");
    FillSlot("Vordel2", "Tamber_2");
    auto system = FakeSystem();
    m_fakes.clear();
    Identify(*system);
    // The poll reads the second module until the stop has reached the first.
    std::promise<void> reading;
    // Fulfilled when slot 0 is stopped. Should the stop wait for slot 1 before reaching slot 0,
    // both threads would wait for each other and the test would hang.
    std::promise<void> firstStopped;
    std::thread poll([&, done = firstStopped.get_future()] {
        std::lock_guard inUse(m_fakes[1]->inUse);
        reading.set_value();
        done.wait();
    });
    // The stop may begin only once the poll holds the second module's lock; otherwise it could
    // pass that module before there was anything to wait for.
    reading.get_future().wait();
    // A promise can be fulfilled only once, so this relies on slot 0 being stopped a single time.
    m_fakes[0]->onStop = [&] { firstStopped.set_value(); };
    m_journal.clear();
    EXPECT_TRUE(system->StopBesideTheWalk());
    // The thread must be joined before its destructor runs, or the program is terminated. The
    // check above is an EXPECT so that a failure still gets here.
    poll.join();
    EXPECT_EQ(m_journal, (Journal{"slot0:Stop", "slot1:Stop"}));
}

TEST_F(SystemRunControlTest, FlowIsSwitchedOnOnlineModulesAndStoppedOnErrorWhereAllowed) {
    FillSlot("Vordel1", "Tamber_1");
    FillSlot("Vordel2", "Acme#2");
    FillSlot("Vordel3", "Tamber_3");
    auto system = FakeSystem();
    Identify(*system);
    // The second module takes part in SetPumps but is passed over by ErrorSetPumps. The third is
    // offline and gets neither call.
    m_fakes[1]->stopOnSystemError = false;
    m_fakes[2]->online = false;
    m_journal.clear();
    EXPECT_TRUE(system->SetPumps(true));
    EXPECT_TRUE(system->ErrorSetPumps(false));
    EXPECT_EQ(m_journal, (Journal{"slot0:SetPump(1)", "slot1:SetPump(1)", "slot0:SetPump(0)"}));
}

TEST_F(SystemRunControlTest, MethodConditionsComeFromTheGenericPumpsUnlessFailed) {
    FillSlot("Vordel1", "Tamber_1");
    FillSlot("Vordel2", "Acme#2");
    auto system = FakeSystem();
    Identify(*system);
    m_fakes[0]->atConditions = false;  // own modules count as at conditions
    // Starting from false shows that the true below was written by the call.
    bool at = false;
    system->AtMethodConditions(&at);
    EXPECT_TRUE(at);
    m_fakes[1]->atConditions = false;
    system->AtMethodConditions(&at);
    EXPECT_FALSE(at);

    // The generic pump is still not at conditions and the flag is still false, so the true that
    // follows can come only from the failed status.
    system->SetInstrStatus(INSTR_FAILED);
    m_journal.clear();
    system->AtMethodConditions(&at);
    EXPECT_TRUE(at);
    EXPECT_TRUE(m_journal.empty()) << "the modules are not asked";
}

TEST_F(SystemRunControlTest, ExclusiveUseIsAskedOfOnlineModules) {
    FillSlot("Vordel1", "Tamber_1");
    FillSlot("Vordel2", "Tamber_2");
    auto system = FakeSystem();
    Identify(*system);
    m_fakes[1]->online = false;
    m_journal.clear();
    bool granted = false;
    EXPECT_TRUE(system->RequestExclusive(9, &granted, 0));
    EXPECT_TRUE(system->ReleaseExclusive());
    // The offline module is not asked, and the grant comes from the online one alone. No entry is
    // expected for the release.
    EXPECT_EQ(m_journal, Journal{"slot0:RequestExclusive(9)"});
    EXPECT_TRUE(granted);
}

TEST_F(SystemRunControlTest, TriggerReachesEveryModuleAndFailsWithAnyOne) {
    FillSlot("Vordel1", "Tamber_1");
    FillSlot("Vordel2", "Tamber_2");
    auto system = FakeSystem();
    Identify(*system);
    // Unlike Stop and SetPumps, the trigger goes to an offline module too. Its false answer
    // decides the result but does not end the walk, so slot 1 is still triggered.
    m_fakes[0]->online = false;
    m_fakes[0]->triggerAnswer = false;
    m_journal.clear();
    EXPECT_FALSE(system->TriggerMethod());
    EXPECT_EQ(m_journal, (Journal{"slot0:TriggerMethod", "slot1:TriggerMethod"}));
}

}  // namespace
}  // namespace tolk::testing
