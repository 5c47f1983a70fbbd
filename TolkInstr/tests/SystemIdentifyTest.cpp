// The pump system's Identify: which adapters the configuration gives, the
// names they are identified with, their reuse, the bus clear and the
// network registration.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "Platform/ipc/SharedSegment.h"
#include "TolkInstr/ixtal/IxtalInstrObjectCommon.h"
#include "TolkInstr/tests/SystemObjectFixture.h"

namespace tolk::testing {
namespace {

using std::chrono::seconds;

// Writes slot configurations into the registry, runs Identify on a pump system and checks what
// came of it. FillSlot and SetSerial come before the first Identify, because that call builds the
// adapter list which later calls reuse. Systems from FakeSystem get fake adapters: m_made records
// the kind, slot and name of those created, m_journal the calls they receive, and m_fakes reaches
// them by slot index to set their answers. m_registrations shows whether the suite was registered
// or unregistered on the network.
const char kRegistration[] = "Register(Tolkip,Tolkmac,Tolk,4217)";
const char kUnregistration[] = "Unregister(Tolkip,Tolkmac)";

// With no slot filled the list still gets one module, an Ixtal adapter at index 0. Lacking a
// serial number it stays offline, yet Identify succeeds and the suite registers. The system is
// built without a factory of the test's own, so the cast checks the real adapter class.
TEST_F(SystemObjectTest, EmptyConfigurationGivesTheFirstIxtalPumpUnidentified) {
    CZolanSystem system("Vordel_1");
    EXPECT_EQ(system.m_strFullName, "Halvor Pemmer System");
    EXPECT_EQ(system.m_strTypeName, "Zolan");
    EXPECT_EQ(system.m_nHostClass, 3);
    EXPECT_EQ(system.GetInstrStatus(), INSTR_UNKNOWN);

    EXPECT_TRUE(Identify(system));
    const auto modules = system.Modules();
    ASSERT_EQ(modules.size(), 1u);
    ASSERT_NE(dynamic_cast<CIxtalInstrObjectCommon*>(modules[0]), nullptr);
    EXPECT_EQ(modules[0]->slotIndex, 0);
    EXPECT_FALSE(modules[0]->online) << "no serial number: not identified";
    EXPECT_EQ(system.GetInstrStatus(), INSTR_IDLE);
    EXPECT_EQ(system.m_strConfigName, "Vordel_1 System");
    EXPECT_EQ(*m_registrations, Journal{kRegistration});
}

TEST_F(SystemObjectTest, KindsFollowTheStartOfTheSlotName) {
    struct Case {
        const char* name;
        Kind kind;
    };
    // The start of the name is compared with case and needs no number after it: "Tamber" is a
    // Tamber pump, while "tamber_1" falls through to Generic.
    const Case cases[] = {{"Tamber_2", Kind::Tamber},   {"Tamber", Kind::Tamber},
                          {"Fennick_1", Kind::Fennick}, {"Drevin_3", Kind::Ixtal},
                          {"Acme_1", Kind::Generic},    {"tamber_1", Kind::Generic}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CZolanSystem::PumpKind(c.name), c.kind);
    }

    // Indices belong to the slots and are not packed: Vordel1 to Vordel4 are 0 to 3, then come
    // Rivok 4, Pexin 5 and Keldon 6. Vordel3 stays empty, so index 2 is missing from the expected
    // lists and Acme keeps index 3.
    FillSlot("Vordel1", "Tamber_2");
    FillSlot("Vordel2", "Drevin_2");
    FillSlot("Vordel4", "Acme#77");
    FillSlot("Rivok", "Rivok_1");
    FillSlot("Pexin", "Pexin_1");
    FillSlot("Keldon", "Corrin_1");
    SetSerial("Drevin_2", "1002");
    SetSerial("Rivok_1", "2001");
    auto system = FakeSystem();
    EXPECT_TRUE(Identify(*system));
    EXPECT_EQ(m_made, (std::vector<Made>{{Kind::Tamber, 0, "Tamber_2"},
                                         {Kind::Ixtal, 1, "Drevin_2"},
                                         {Kind::Generic, 3, "Acme#77"},
                                         {Kind::Rivok, 4, "Rivok_1"},
                                         {Kind::Pexin, 5, "Pexin_1"},
                                         {Kind::Corrin, 6, "Corrin_1"}}));
    // A serial number replaces the configured number in the name, so Drevin_2 with serial 1002 is
    // identified as Drevin#1002. Tamber_2 has none and goes by its slot name.
    EXPECT_EQ(m_journal, (Journal{"slot0:Identify(Tamber_2)", "slot1:Identify(Drevin#1002)",
                                  "slot3:Identify(Acme#77)", "slot4:Identify(Rivok#2001)",
                                  "slot5:Identify(Pexin_1)", "slot6:Identify(Corrin_1)"}));
    EXPECT_EQ(*m_registrations, Journal{kRegistration});
}

TEST_F(SystemObjectTest, EveryModuleKindHasItsAdapter) {
    CZolanSystem system("Vordel_1");
    const struct {
        Kind kind;
        int slot;
        const char* name;
        const char* moduleName;
    } cases[] = {
        {Kind::Ixtal, 0, "Drevin_1", "Ixtal-1"},      {Kind::Tamber, 1, "Tamber_2", "Tamber-2"},
        {Kind::Fennick, 2, "Fennick_3", "Fennick-3"}, {Kind::Generic, 3, "Acme#77", "Acme-4"},
        {Kind::Rivok, 4, "Rivok_1", "Rivok"},         {Kind::Pexin, 5, "Pexin_1", "Pexin"},
        {Kind::Corrin, 6, "Corrin_1", "Corrin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto adapter = CZolanSystem::MakeAdapter(system, c.kind, c.slot, c.name);
        ASSERT_TRUE(adapter);
        // The number in a pump's module name is the slot index plus one, not a part of the
        // configured name: Acme#77 at index 3 becomes Acme-4. Rivok, Pexin and Corrin carry no
        // number.
        EXPECT_EQ(adapter->moduleName, c.moduleName);
        EXPECT_EQ(adapter->slotIndex, c.slot);
        EXPECT_EQ(adapter->system, &system);
        EXPECT_EQ(adapter->proxied, c.kind == Kind::Generic);
    }
}

TEST_F(SystemObjectTest, GenericPumpsAreIdentifiedOnlyWithASerialNumber) {
    FillSlot("Vordel1", "Acme_1");   // serial number from its configuration
    FillSlot("Vordel2", "Acme#55");  // serial number in the name
    FillSlot("Vordel3", "Acme");     // none: never identified
    FillSlot("Vordel4", "_Acme");    // separator at the start: none either
    SetSerial("Acme_1", "123");
    auto system = FakeSystem();
    EXPECT_TRUE(Identify(*system));
    // Adapters are made for the two nameless-serial slots as well; they are left out at the
    // identify step, not at creation, and do not make Identify fail.
    EXPECT_EQ(m_made.size(), 4u);
    EXPECT_EQ(m_journal, (Journal{"slot0:Identify(Acme#123)", "slot1:Identify(Acme#55)"}));
    EXPECT_EQ(*m_registrations, Journal{kUnregistration}) << "generic pumps only";
}

TEST_F(SystemObjectTest, FailedModulesFailIdentifyButTheSystemGoesIdle) {
    FillSlot("Vordel1", "Tamber_1");
    FillSlot("Keldon", "Corrin_1");
    auto system = FakeSystem();
    Identify(*system);
    // The fakes exist once the first Identify has made them, so the failing answer can be set only
    // for a second call. Index 6 is the Keldon slot.
    m_fakes[6]->identifyAnswer = false;
    // Set by hand so that the idle status checked below must come from the second Identify,
    // although that call returns false.
    system->m_Status = INSTR_FAILED;
    EXPECT_FALSE(Identify(*system));
    EXPECT_EQ(system->GetInstrStatus(), INSTR_IDLE);
    EXPECT_EQ(LogCount("Failed: Error identifying Keldon (Corrin)"), 1u);
    EXPECT_EQ(LogCount("Failed: Error identifying PUMP1"), 0u);
}

// A module whose own instrument server could not be created is the new
// Identify's one error entry, for the host.
TEST_F(SystemObjectTest, AModuleWhoseServerCannotBeCreatedIsAnErrorEntry) {
    FillSlot("Vordel1", "Tamber_1");
    FillSlot("Vordel2", "Acme_1");
    SetSerial("Acme_1", "123");
    auto system = FakeSystem();
    Identify(*system);
    m_fakes[1]->identifyFailure = "Acme-2: the instrument server cannot be created";
    // This older entry must be gone afterwards: a count of 1 proves that Identify empties the list
    // before it adds the server failure. The failure itself leaves the result true.
    system->AddError(eInstrAlarmError, "of the last Identify");
    EXPECT_TRUE(Identify(*system));
    ASSERT_EQ(system->m_nAlarmCount, 1);
    EXPECT_EQ(system->m_AlarmList[0].level, eInstrAlarmError);
    EXPECT_EQ(BstrToUtf8(system->m_AlarmList[0].text),
              "Acme-2: the instrument server cannot be created");
}

TEST_F(SystemObjectTest, LaterIdentifyReusesTheAdaptersInOrder) {
    FillSlot("Vordel1", "Tamber_1");
    FillSlot("Vordel2", "Fennick_2");
    auto system = FakeSystem();
    Identify(*system);
    system->AddError(eInstrAlarmError, "old");
    // Drops the calls of the first Identify, so the journal checked below holds just those of the
    // second, in slot order.
    m_journal.clear();
    EXPECT_TRUE(Identify(*system));
    EXPECT_EQ(m_made.size(), 2u) << "nothing made again";
    EXPECT_EQ(m_journal, (Journal{"slot0:Identify(Tamber_1)", "slot1:Identify(Fennick_2)"}));
    EXPECT_EQ(system->m_nAlarmCount, 0) << "the error list is emptied";
}

// A configuration changed under a live system must not hand a module to
// the adapter of another kind, nor walk past the list.
TEST_F(SystemObjectTest, ChangedConfigurationMakesNothingAndFails) {
    FillSlot("Vordel1", "Tamber_1");
    auto system = FakeSystem();
    Identify(*system);
    m_journal.clear();

    FillSlot("Vordel1", "Fennick_1");  // another kind at the position
    FillSlot("Rivok", "Rivok_1");      // more modules than the list holds
    // Both changes are refused without touching the list. The Fennick pump meets a Tamber adapter
    // at index 0, and Rivok would be the second module of a list that holds one, so no adapter is
    // made and none is called.
    EXPECT_FALSE(Identify(*system));
    EXPECT_EQ(m_made.size(), 1u);
    EXPECT_TRUE(m_journal.empty());
    EXPECT_EQ(system->Modules().size(), 1u);
    EXPECT_TRUE(LogHas("Failed: Error identifying PUMP1"));
    EXPECT_TRUE(LogHas("Failed: Error identifying Rivok"));
}

TEST_F(SystemObjectTest, BusIsClearedAtTheFirstIdentifyOfTheProcessOnly) {
    // Without a bus the board is no controller in charge: the clear is
    // sent and holds the bus for its 2 s.
    auto interfaceClears = [&] {
        int clears = 0;
        // The clear is recognised by its sleep of exactly 2 s on the test clock; sleeps of other
        // lengths are not counted.
        for (auto sleep : Clock().Sleeps()) clears += sleep == seconds(2) ? 1 : 0;
        return clears;
    };
    // Two systems show that the clear is remembered for the process and not for the object: three
    // Identify calls, one of them on another system, give one clear.
    CZolanSystem first("Vordel_1");
    CZolanSystem second("Vordel_2");
    Identify(first);
    Identify(first);
    CComBSTR other("Vordel_2");
    second.Identify(other, 0);
    EXPECT_EQ(interfaceClears(), 1);
}

TEST_F(SystemObjectTest, RunWasEnabledAsksTheFirstModuleInsideAWalk) {
    FillSlot("Vordel1", "Tamber_1");
    auto system = FakeSystem();
    EXPECT_FALSE(system->RunWasEnabled()) << "no module yet";
    Identify(*system);
    EXPECT_FALSE(system->RunWasEnabled()) << "the first module has no instrument";
    // The instrument must be added before the next line goes through m_pInstrument. Before this,
    // the module answers false for want of an instrument; after it, because the flag was not kept.
    m_fakes[0]->AddInstrument();
    m_fakes[0]->m_pInstrument->SetRunEnabled(true);  // no connection: nothing kept
    EXPECT_FALSE(system->RunWasEnabled());
}

TEST_F(SystemObjectTest, WithoutTheModuleListLockNothingIsWalkedAndTheSuiteUnregisters) {
    FillSlot("Vordel1", "Tamber_1");
    // Something else holds the mutex's system name: the module-list mutex
    // cannot be made, so no walk can take it.
    struct Blocker {
        // Shared memory objects appear under this directory by name, and a directory of the same
        // name cannot be opened as one. The name ends in the system's own, so it must match the
        // "Vordel_1" constructed below.
        std::string path =
            "/dev/shm/" + SystemObjectName("mutex", "ZOLANMODULELIST_MUTEX_Vordel_1");
        ~Blocker() { rmdir(path.c_str()); }
    } blocker;
    ASSERT_EQ(mkdir(blocker.path.c_str(), 0700), 0);
    std::vector<Made> made;
    {
        // The factory would record any adapter asked for, so an empty `made` proves that none was
        // requested. The inner scope destroys the system before the blocker removes its directory.
        CZolanSystem system("Vordel_1",
                            [&](CZolanSystem&, Kind kind, int slot, const std::string& name) {
                                made.push_back({kind, slot, name});
                                return std::unique_ptr<CModuleInstrObjectCommon>();
                            });
        EXPECT_TRUE(Identify(system));
        EXPECT_TRUE(made.empty());
        EXPECT_EQ(system.GetInstrStatus(), INSTR_IDLE);
        EXPECT_TRUE(LogHas("Lock failed: Identify"));
        // Identify still returns true and goes idle, but with no module walked there is nothing to
        // register for, so the suite is unregistered.
        EXPECT_EQ(*m_registrations, Journal{kUnregistration});
        // Both outputs start at the opposite of the expected value, which shows that the calls
        // write them even when the lock fails: no errors, and method conditions reached.
        bool errors = true;
        EXPECT_EQ(system.GetStatus(&errors), INSTR_UNKNOWN);
        EXPECT_FALSE(errors);
        bool at = false;
        system.AtMethodConditions(&at);
        EXPECT_TRUE(at);
    }
}

}  // namespace
}  // namespace tolk::testing
