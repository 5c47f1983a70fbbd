/*
 * Exercises the process-wide table that trades an interface pointer for a DWORD cookie, which any
 * thread can turn back into a pointer until it is revoked. The tests register Pair objects and
 * watch a shared counter of live ones to see exactly when the table takes and drops its
 * references. Releasing an object can run code that calls the table again, so revoking and the
 * final clean-up are tested with such objects too. The last two tests cover the per-thread
 * initialisation count, whose final drop in the process empties the table.
 */
#include "Platform/com/GlobalInterfaceTable.h"

#include <atomic>
#include <functional>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "Platform/com/ClassObjects.h"
#include "Platform/com/ComInitialize.h"
#include "Platform/testsupport/TolkTest.h"

namespace {

struct IFirst : IUnknown {
    virtual int First() = 0;
};
struct ISecond : IUnknown {
    virtual int Second() = 0;
};
// Pair does not implement this one, so asking a Pair for it must give E_NOINTERFACE.
struct INone : IUnknown {};
constexpr IID IID_IFirst = {0x7A3C51E0, 0x0020, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x20}};
constexpr IID IID_ISecond = {0x7A3C51E0, 0x0021, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x21}};
constexpr IID IID_INone = {0x7A3C51E0, 0x0022, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x22}};

}  // namespace

TOLK_INTERFACE_ID(IFirst, IID_IFirst);
TOLK_INTERFACE_ID(ISecond, IID_ISecond);
TOLK_INTERFACE_ID(INone, IID_INone);

namespace {

// Counts the live objects; may run a last action when destroyed.
class Pair final : public tolk::ComObject<IFirst, ISecond> {
public:
    // The counter is held by reference and must outlive the object, including any reference the
    // table still has. That is why the tests declare it before their pointers.
    explicit Pair(std::atomic<int>& alive, std::function<void()> atEnd = {})
        : m_alive(alive), m_atEnd(std::move(atEnd)) {
        ++m_alive;
    }
    ~Pair() override {
        // The count drops before the last action runs, so the action no longer sees this object as
        // alive. The action runs inside whichever call released the last reference.
        --m_alive;
        if (m_atEnd) m_atEnd();
    }
    int First() override { return 1; }
    int Second() override { return 2; }

private:
    std::atomic<int>& m_alive;
    std::function<void()> m_atEnd;
};

using GlobalInterfaceTableTest = tolk::testing::TolkTest;

// Uses EXPECT because ASSERT needs a function returning void. A failure is recorded and the caller
// still gets the pointer, so a test that dereferences it relies on creation having worked.
CComPtr<IGlobalInterfaceTable> CreateTable() {
    CComPtr<IGlobalInterfaceTable> table;
    EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&table)),
              S_OK);
    return table;
}

TEST_F(GlobalInterfaceTableTest, OneTableForTheProcess) {
    CComPtr<IGlobalInterfaceTable> one = CreateTable(), two = CreateTable();
    ASSERT_TRUE(one && two);
    EXPECT_TRUE(one.IsEqualObject(two));
}

TEST_F(GlobalInterfaceTableTest, AnyThreadGetsACountedPointerUntilRevoked) {
    std::atomic<int> alive = 0;
    DWORD cookie = 0;
    {
        CComPtr<IFirst> object(new Pair(alive));
        ASSERT_EQ(CreateTable()->RegisterInterfaceInGlobal(object, IID_IFirst, &cookie), S_OK);
        EXPECT_NE(cookie, 0u);
    }
    EXPECT_EQ(alive, 1) << "the table keeps its own reference";

    // Registered as IFirst, the object is first fetched as ISecond: the cookie stands for the
    // object, and the caller chooses the interface. An ASSERT in here leaves only the lambda, not
    // the test.
    std::thread([&] {
        CComPtr<IGlobalInterfaceTable> table = CreateTable();
        CComPtr<ISecond> second;
        ASSERT_EQ(
            table->GetInterfaceFromGlobal(cookie, IID_ISecond, reinterpret_cast<void**>(&second)),
            S_OK);
        EXPECT_EQ(second->Second(), 2);
        // Dropped so that, once the cookie is revoked, first holds the only reference left. The
        // object then dies as the lambda ends, which gives the zero after the join.
        second.Release();
        CComPtr<IFirst> first;
        ASSERT_EQ(
            table->GetInterfaceFromGlobal(cookie, IID_IFirst, reinterpret_cast<void**>(&first)),
            S_OK);
        EXPECT_EQ(CreateTable()->RevokeInterfaceFromGlobal(cookie), S_OK);
        EXPECT_EQ(alive, 1) << "a fetched pointer is counted";
        EXPECT_EQ(first->First(), 1);
    }).join();
    EXPECT_EQ(alive, 0);

    CComPtr<IGlobalInterfaceTable> table = CreateTable();
    // Starts non-null so that the check below proves a failed fetch clears the output. The cookies
    // tried are one already revoked, zero, and one not handed out here.
    void* object = &cookie;
    for (DWORD bad : {cookie, DWORD{0}, DWORD{12345}}) {
        EXPECT_EQ(table->GetInterfaceFromGlobal(bad, IID_IFirst, &object), E_INVALIDARG);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(table->RevokeInterfaceFromGlobal(bad), E_INVALIDARG);
    }
}

TEST_F(GlobalInterfaceTableTest, RefusesWhatItCannotHold) {
    std::atomic<int> alive = 0;
    CComPtr<IFirst> object(new Pair(alive));
    CComPtr<IGlobalInterfaceTable> table = CreateTable();
    // A non-zero start shows that a refused registration resets the cookie to 0.
    DWORD cookie = 99;
    EXPECT_EQ(table->RegisterInterfaceInGlobal(object, IID_INone, &cookie), E_NOINTERFACE);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(table->RegisterInterfaceInGlobal(nullptr, IID_IFirst, &cookie), E_INVALIDARG);
    EXPECT_EQ(table->RegisterInterfaceInGlobal(object, IID_IFirst, nullptr), E_INVALIDARG);

    ASSERT_EQ(table->RegisterInterfaceInGlobal(object, IID_IFirst, &cookie), S_OK);
    void* none = &cookie;
    EXPECT_EQ(table->GetInterfaceFromGlobal(cookie, IID_INone, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(table->GetInterfaceFromGlobal(cookie, IID_IFirst, nullptr), E_INVALIDARG);
    // Succeeds only if the failed fetches above left the entry in place.
    EXPECT_EQ(table->RevokeInterfaceFromGlobal(cookie), S_OK);
}

// Guards against revoking under the table's lock: an object whose last
// release uses the table again must not deadlock it.
TEST_F(GlobalInterfaceTableTest, ReleaseOnRevokeMayUseTheTable) {
    std::atomic<int> alive = 0;
    CComPtr<IGlobalInterfaceTable> table = CreateTable();
    DWORD inner = 0, outer = 0;
    {
        CComPtr<IFirst> innerObject(new Pair(alive));
        // The action captures inner by reference because its cookie is still 0 here and is filled
        // in by the registration below.
        CComPtr<IFirst> outerObject(
            new Pair(alive, [&] { EXPECT_EQ(table->RevokeInterfaceFromGlobal(inner), S_OK); }));
        ASSERT_EQ(table->RegisterInterfaceInGlobal(innerObject, IID_IFirst, &inner), S_OK);
        ASSERT_EQ(table->RegisterInterfaceInGlobal(outerObject, IID_IFirst, &outer), S_OK);
    }
    // With the block closed, the table holds the only references. Revoking outer destroys its
    // object, whose action revokes inner while this call is still running, so alive goes from 2 to
    // 1 to 0.
    EXPECT_EQ(table->RevokeInterfaceFromGlobal(outer), S_OK);
    EXPECT_EQ(alive, 0);
}

TEST_F(GlobalInterfaceTableTest, ThreadsRegisterAndRevokeAtOnceWithDistinctCookies) {
    constexpr int kThreads = 8, kRounds = 200;
    std::atomic<int> alive = 0;
    // Sized before any thread starts. Each thread then appends only to its own list, so no lock is
    // needed until the lists are read after the join.
    std::vector<std::vector<DWORD>> cookies(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            CComPtr<IGlobalInterfaceTable> table = CreateTable();
            CComPtr<IFirst> object(new Pair(alive));
            for (int round = 0; round < kRounds; ++round) {
                DWORD cookie = 0;
                ASSERT_EQ(table->RegisterInterfaceInGlobal(object, IID_IFirst, &cookie), S_OK);
                cookies[t].push_back(cookie);
                CComPtr<ISecond> second;
                ASSERT_EQ(table->GetInterfaceFromGlobal(cookie, IID_ISecond,
                                                        reinterpret_cast<void**>(&second)),
                          S_OK);
            }
            // Revoking starts only after all 200 rounds, so a thread's cookies are all live
            // together, each with its own reference to the same object.
            for (DWORD cookie : cookies[t])
                EXPECT_EQ(table->RevokeInterfaceFromGlobal(cookie), S_OK);
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::set<DWORD> distinct;
    for (const auto& list : cookies) distinct.insert(list.begin(), list.end());
    // 8 threads times 200 rounds give 1600 cookies. One handed out twice, even after another
    // thread had revoked it, would make the set smaller.
    EXPECT_EQ(distinct.size(), size_t{kThreads * kRounds});
    EXPECT_EQ(alive, 0);
}

// Initialisation is counted per thread, whatever the threading model asked:
// every model collapses into one, so a second model is no error.
TEST_F(GlobalInterfaceTableTest, EachThreadCountsItsInitialisations) {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE), S_OK);
    // S_FALSE is still a success and adds to the count, so this thread owes two CoUninitialize
    // calls.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    std::thread([] {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        CoUninitialize();
        CoUninitialize();  // one too many: nothing happens
    }).join();
    int reserved = 0;
    // The refused calls do not count, which is why only two CoUninitialize calls follow for the
    // four attempts on this thread.
    EXPECT_EQ(CoInitializeEx(&reserved, COINIT_MULTITHREADED), E_INVALIDARG);
    EXPECT_EQ(CoInitializeEx(nullptr, 0x100), E_INVALIDARG);
    CoUninitialize();
    CoUninitialize();
}

// The table used to keep what it held until the process ended: the last
// initialised thread's last CoUninitialize now releases everything in it,
// also objects whose release uses the table, and no cookie is left.
TEST_F(GlobalInterfaceTableTest, LastUninitializeOfTheProcessReleasesEverything) {
    std::atomic<int> alive = 0;
    CComPtr<IGlobalInterfaceTable> table = CreateTable();
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    DWORD first = 0, second = 0;
    {
        CComPtr<IFirst> plain(new Pair(alive));
        // This action runs during the final clean-up. The other cookie must already be invalid by
        // then, whichever object is released first, and initialising must give S_OK because the
        // thread's count is back at 0. The nested CoUninitialize is again a last one and must
        // neither hang nor release anything twice.
        CComPtr<IFirst> reentrant(new Pair(alive, [&] {
            EXPECT_EQ(table->RevokeInterfaceFromGlobal(first), E_INVALIDARG);
            EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
            CoUninitialize();
        }));
        ASSERT_EQ(table->RegisterInterfaceInGlobal(plain, IID_IFirst, &first), S_OK);
        ASSERT_EQ(table->RegisterInterfaceInGlobal(reentrant, IID_IFirst, &second), S_OK);
    }
    std::promise<void> initialised, done;
    std::thread other([&] {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        initialised.set_value();
        done.get_future().wait();
        CoUninitialize();  // the process's last
    });
    // The other thread must be initialised before this one gives up its two counts. Otherwise the
    // second CoUninitialize below would be the process's last and would empty the table too early.
    initialised.get_future().wait();
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(alive, 2) << "another thread is still initialised";
    done.set_value();
    other.join();
    EXPECT_EQ(alive, 0);
    // The table pointer itself stays usable after the clean-up; only the cookies have become
    // invalid.
    void* object = &first;
    for (DWORD cookie : {first, second}) {
        EXPECT_EQ(table->GetInterfaceFromGlobal(cookie, IID_IFirst, &object), E_INVALIDARG);
    }
}

}  // namespace
