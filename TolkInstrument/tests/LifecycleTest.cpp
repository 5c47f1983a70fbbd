// The server objects' life: the statics made by the first object and
// released by the last, the instance registered by the first identification,
// borrowed by later ones and given up by the last host object that used it.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "TolkCommon/services/DiagnosticTimers.h"
#include "TolkInstrument/DefaultStatusDetail.h"
#include "TolkInstrument/tests/FakePumpSystem.h"
#include "TolkInstrument/tests/LocalServerFixture.h"

namespace tolk::testing {
namespace {

using LifecycleTest = LocalServerTest;

// The first file must vanish with the first object and the second must outlive everything, so the
// deletion belongs to the making of the statics and not to each object. With no MultiPumps value
// in the registry there is one instance, at index 0.
TEST_F(LifecycleTest, TheFirstObjectDeletesTheStatusFileAndTheLastReleasesTheStatics) {
    WriteFile(StatusFile(), "<old/>");
    CComPtr<IVordelServer> first = NewServer();
    EXPECT_FALSE(std::filesystem::exists(StatusFile()));
    ASSERT_TRUE(Statics().initialized);
    EXPECT_EQ(Statics().instanceTotal, 1);
    EXPECT_NE(Statics().instances[0].statusDocument, nullptr);

    // Written once the statics exist: the second object finds them made and must leave this file
    // alone, which the last check of the test confirms.
    WriteFile(StatusFile(), "<kept/>");
    CComPtr<IVordelServer> second = NewServer();
    // The object that made the statics goes first. They must stay for the second one, since their
    // life hangs on the number of objects left and not on their maker.
    first.Release();
    EXPECT_TRUE(Statics().initialized);
    second.Release();
    EXPECT_FALSE(Statics().initialized);
    EXPECT_FALSE(Statics().running);
    // A null handle shows that the release also ended the status thread; after it no poll can
    // touch the instances.
    EXPECT_EQ(Statics().statusThread, nullptr);
    EXPECT_EQ(Statics().instances[0].statusDocument, nullptr);
    // Only the first object deletes the file.
    EXPECT_TRUE(std::filesystem::exists(StatusFile()));
}

TEST_F(LifecycleTest, ScriptingIdentifyRegistersAnyInstanceAndNeverGivesItUp) {
    // The count goes into the registry before any object exists, because the first object makes
    // the statics that depend on it.
    PutRegistry(kDunmereKey, "MultiPumps", RegistryValue::FromDword(3));
    // This object identifies nothing. It keeps the statics alive while the other two go, so the
    // cookie read at the end tells of their release and not of the statics' teardown.
    CComPtr<IVordelServer> keeper = NewServer();
    CComPtr<IVordelServer> first = NewServer();
    // The digit of the name selects the instance, counted from 1, while the array counts from 0:
    // "Vordel_3" fills index 2 and leaves index 0 without a cookie.
    EXPECT_EQ(ScriptIdentify(first, "Vordel_3", 2), S_OK);
    const DWORD cookie = CookieOf(2);
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(CookieOf(0), 0u);
    EXPECT_EQ(LogCount("RegisterInterfaceInGlobal"), 1u);

    CComPtr<IVordelServer> second = NewServer();
    // An instance that has a cookie is borrowed: the cookie stays the same and the log still shows
    // a single registration.
    EXPECT_EQ(ScriptIdentify(second, "Vordel_3", 2), S_OK);
    EXPECT_EQ(CookieOf(2), cookie);
    EXPECT_EQ(LogCount("RegisterInterfaceInGlobal"), 1u);

    first.Release();
    second.Release();
    // Releasing both scripting users leaves the registration in place and raises no reset, unlike
    // the release of the last host user in the next test.
    EXPECT_EQ(CookieOf(2), cookie);
    EXPECT_FALSE(Statics().resetComms);
}

TEST_F(LifecycleTest, TheLastHostObjectThatUsesTheInstanceGivesItUpOnce) {
    CComPtr<IVordelServer> keeper = NewServer();
    CComPtr<IVordelServer> owner = NewServer();
    // WhileTimeMoves advances the virtual clock during the call, so that a wait inside it can come
    // to an end.
    EXPECT_EQ(WhileTimeMoves([&] { return HostIdentify(HostSide(owner), "Vordel_1", 2); }), S_OK);
    const DWORD cookie = CookieOf(0);
    ASSERT_NE(cookie, 0u);

    // A second host object within the debounce still uses instance 0; one
    // after it borrows the registration.
    CComPtr<IVordelServer> debounced = NewServer();
    EXPECT_EQ(HostIdentify(HostSide(debounced), "Vordel_1", 2), S_OK);
    CComPtr<IVordelServer> borrower = NewServer();
    // Eight seconds take the clock past the debounce, so this Identify is carried out. The log
    // line counted below comes from it alone; the debounced call returned S_OK without one.
    Clock().Advance(std::chrono::seconds(8));
    EXPECT_EQ(WhileTimeMoves([&] { return HostIdentify(HostSide(borrower), "Vordel_1", 2); }),
              S_OK);
    EXPECT_EQ(LogCount("Identify called on previously identified Vordel_1"), 1u);
    EXPECT_EQ(CookieOf(0), cookie);

    // The registering object goes first and the cookie stays, as two users remain. The debounced
    // object, which neither registered nor borrowed, is the last user, and its release clears the
    // cookie and sets the reset flag once.
    owner.Release();
    borrower.Release();
    EXPECT_EQ(CookieOf(0), cookie);
    EXPECT_FALSE(Statics().resetComms);
    debounced.Release();
    EXPECT_EQ(CookieOf(0), 0u);
    EXPECT_TRUE(Statics().resetComms);
    EXPECT_EQ(LogCount("SETTING flag Reset Comms"), 1u);

    // A later Identify registers the instance anew and lets the polls go on.
    CComPtr<IVordelServer> again = NewServer();
    // The clock must pass the debounce again, or this call could return S_OK without registering
    // anything.
    Clock().Advance(std::chrono::seconds(8));
    EXPECT_EQ(WhileTimeMoves([&] { return HostIdentify(HostSide(again), "Vordel_1", 2); }), S_OK);
    EXPECT_NE(CookieOf(0), 0u);
    EXPECT_FALSE(Statics().resetComms);
    EXPECT_EQ(LogCount("CLEARING flag Reset Comms"), 1u);
}

TEST_F(LifecycleTest, TheHostIdentifiesOnlyVordel1AndLaysDownTheDefaultFileFirst) {
    FakePumpRecord record;
    FakePumpSystemClass fakes(record);
    CComPtr<IVordelServer> server = NewServer();
    CComPtr<IInstrument> host = HostSide(server);
    // The host gets S_OK for a name other than "Vordel_1", but nothing is registered and no file
    // is written. A caller cannot tell from the result that the call was ignored.
    EXPECT_EQ(HostIdentify(host, "Vordel_2"), S_OK);
    EXPECT_EQ(CookieOf(1), 0u);
    EXPECT_FALSE(std::filesystem::exists(StatusFile()));

    // No time passes after the ignored call, so that call has not started the debounce for this
    // one.
    EXPECT_EQ(HostIdentify(host, "Vordel_1", 2), S_OK);
    EXPECT_NE(CookieOf(0), 0u);
    EXPECT_EQ(ReadFile(StatusFile()), DefaultStatusDetailText());
    // The host's options 2 reach the pump system as 3, that is with bit 0 added. The exact list
    // also proves that "Vordel_2" never got there.
    EXPECT_EQ(record.CallsBesidesPolls(), std::vector<std::string>{"Vordel_1 Identify 3"});
}

TEST_F(LifecycleTest, AnObjectWithoutItsPumpSystemObjectCannotIdentify) {
    // The class is removed before the object is made. NewServer still expects S_OK, so the lack
    // shows only when the object is asked to identify.
    ASSERT_EQ(UnregisterClassServer(ClassRegistration{CLSID_Zolan, "", "Halvor.ZolanDLL.1"}), S_OK);
    CComPtr<IVordelServer> server = NewServer();
    EXPECT_EQ(ScriptIdentify(server, "Vordel_1"), E_FAIL);
    // Past the debounce, the host's call is a real attempt and must report the failure itself.
    Clock().Advance(std::chrono::seconds(8));
    EXPECT_EQ(HostIdentify(HostSide(server)), E_FAIL);
    EXPECT_EQ(CookieOf(0), 0u);
    EXPECT_EQ(LogCount("The Vordel server failed to load its inproc server."), 2u);
}

TEST_F(LifecycleTest, TheStatusLockIsTriedThirtyFiveTimesOverTenSeconds) {
    PerfThresholdMsec = 1;  // the performance log is written
    tolk::RecursiveMutex section;
    std::promise<void> held, done;
    // The lock is recursive, so a hold by the test's own thread would let the tries succeed; the
    // contention has to come from another thread.
    auto holder = std::async(std::launch::async, [&] {
        std::lock_guard guard(section);
        held.set_value();
        done.get_future().wait();
    });
    // Without this wait the first try could win the lock before the holder has it.
    held.get_future().wait();
    const size_t sleptBefore = Clock().Sleeps().size();
    const auto start = Clock().Now();
    EXPECT_FALSE(TryEnterCriticalSectionTimed(section, "Vordel:identify", 10000, 300));
    // After 33 sleeps of 300 ms only 9900 ms have passed, still under the limit of 10000, so a
    // 34th follows and the wait ends at 34 * 300 = 10200 ms. One try before the first sleep and
    // one after each make 35.
    EXPECT_EQ(Clock().Now() - start, std::chrono::milliseconds(10200));
    const std::vector<Clock::Duration> sleeps = Clock().Sleeps();
    EXPECT_EQ(sleeps.size() - sleptBefore, 34u);  // 35 tries
    EXPECT_NE(LogText("perf.log").find("TIMEOUT on Vordel:identify"), std::string::npos);
    done.set_value();
    // The holder's guard is gone once this returns, so the next try meets a free lock. That try
    // succeeds and leaves the lock held, hence the explicit unlock.
    holder.get();
    EXPECT_TRUE(TryEnterCriticalSectionTimed(section, "", 10000, 300));
    section.unlock();
}

}  // namespace
}  // namespace tolk::testing
