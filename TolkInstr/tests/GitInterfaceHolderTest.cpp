/*
 * Checks how COM interfaces are fetched from the global interface table by cookie and type: what a
 * missing registration yields, when an optional interface is available, and how concurrent fetches
 * take turns. The fixture opens the table, issues cookies through Register and revokes them in
 * TearDown before it releases the table. Two tests register a simulated pump server; the
 * concurrency test registers a local object whose QueryInterface measures how many threads are
 * inside it.
 */
#include "TolkCommon/services/GitInterfaceHolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "Platform/com/ClassObjects.h"
#include "Platform/com/ComObject.h"
#include "Platform/com/GlobalInterfaceTable.h"
#include "Simulators/genericpump/FakeGenericPump.h"
#include "TolkCommon/tests/InstrumentFixture.h"

namespace {

// The interfaces add no methods; all that matters is that they are two distinct types with ids of
// their own.
struct IFirstPart : IUnknown {};
struct ISecondPart : IUnknown {};
constexpr IID IID_IFirstPart = {0x5D0E8C61, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
constexpr IID IID_ISecondPart = {0x5D0E8C61, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};

}  // namespace

TOLK_INTERFACE_ID(IFirstPart, IID_IFirstPart);
TOLK_INTERFACE_ID(ISecondPart, IID_ISecondPart);

namespace tolk::testing {
namespace {

constexpr CLSID CLSID_HeldPump = {0x5D0E8C61, 0x0003, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x03}};

// Counts how many fetches of the first part are inside its QueryInterface at
// once; a hook runs inside each of them.
class Parts final : public ComObject<IFirstPart, ISecondPart> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        // Only the first part is counted and hooked, so a fetch of the second part passes straight
        // through even while the hook is running.
        if (iid != IID_IFirstPart) return ComObject::QueryInterface(iid, object);
        const int inside = ++m_inside;
        int seen = m_mostInside.load();
        // Raises the maximum without a lock. With inside 2 and seen 1 it stores 2; if another
        // thread stored 2 first, the failed exchange reloads seen as 2 and the loop ends.
        while (inside > seen && !m_mostInside.compare_exchange_weak(seen, inside)) {
        }
        if (m_insideFirst) m_insideFirst();
        // The count drops only after the hook, so a fetch that overlaps with a running hook would
        // be seen as a second one inside.
        --m_inside;
        return ComObject::QueryInterface(iid, object);
    }

    // Read without a lock, so it has to be set before the fetching threads start.
    std::function<void()> m_insideFirst;
    std::atomic<int> m_inside{0};
    std::atomic<int> m_mostInside{0};
};

class GitInterfaceHolderTest : public InstrumentFixture {
protected:
    void SetUp() override {
        InstrumentFixture::SetUp();
        ASSERT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&m_table)),
                  S_OK);
    }
    void TearDown() override {
        // Revoking needs the table, so it comes before the release. A test that revokes a cookie
        // itself has to take it out of m_cookies.
        for (DWORD cookie : m_cookies) m_table->RevokeInterfaceFromGlobal(cookie);
        m_table.Release();
        InstrumentFixture::TearDown();
    }
    DWORD Register(IUnknown* object, REFIID iid) {
        DWORD cookie = 0;
        EXPECT_EQ(m_table->RegisterInterfaceInGlobal(object, iid, &cookie), S_OK);
        m_cookies.push_back(cookie);
        return cookie;
    }

    CComPtr<IGlobalInterfaceTable> m_table;
    std::vector<DWORD> m_cookies;
};

TEST_F(GitInterfaceHolderTest, ACookieWithoutRegistrationAnswersNull) {
    sim::FakeGenericPumpRegistration fake(CLSID_HeldPump, {});
    CComPtr<IInstrument> pump;
    ASSERT_EQ(CoCreateInstance(CLSID_HeldPump, nullptr, CLSCTX_LOCAL_SERVER, IID_IInstrument,
                               reinterpret_cast<void**>(&pump)),
              S_OK);
    const DWORD cookie = Register(pump, IID_IInstrument);
    CComPtr<IInstrument> fetched = GitInterfaceHolder<IInstrument>::Get(cookie);
    EXPECT_EQ(fetched.p, pump.p);
    // The cookie was registered for IInstrument, yet another interface of the same object can be
    // fetched with it.
    EXPECT_TRUE(GitInterfaceHolder<IInstrumentData>::Get(cookie));
    fetched.Release();

    // Zero and a revoked cookie fail alike with 0x80070057 (E_INVALIDARG): the caller gets null,
    // and each failure is logged once, which makes the two "Exception" entries.
    EXPECT_FALSE(GitInterfaceHolder<IInstrument>::Get(0));
    ASSERT_EQ(m_table->RevokeInterfaceFromGlobal(cookie), S_OK);
    m_cookies.clear();
    EXPECT_FALSE(GitInterfaceHolder<IInstrument>::Get(cookie));
    EXPECT_EQ(LogCount("GetInterfaceFromGlobal gitCookie=0, hr = 0x80070057"), 1u);
    EXPECT_EQ(LogCount("GetInterfaceFromGlobal gitCookie=" + std::to_string(cookie) +
                       ", hr = 0x80070057"),
              1u);
    EXPECT_EQ(LogCount("Exception"), 2u);
}

TEST_F(GitInterfaceHolderTest, TheSecondInstrumentInterfaceOnlyFromAServerThatOffersIt) {
    for (bool offered : {false, true}) {
        SCOPED_TRACE(offered);
        sim::GenericPumpScript script;
        script.instrument2 = offered;
        sim::FakeGenericPumpRegistration fake(CLSID_HeldPump, script);
        CComPtr<IUnknown> pump;
        ASSERT_EQ(CoCreateInstance(CLSID_HeldPump, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&pump)),
                  S_OK);
        // The object is registered under IInstrument, so whether IInstrument2 exists shows only at
        // the fetch. A refusal, 0x80004002 (E_NOINTERFACE), leaves the cookie usable, as the fetch
        // after it proves.
        const DWORD cookie = Register(pump, IID_IInstrument);
        EXPECT_EQ(static_cast<bool>(GitInterfaceHolder<IInstrument2>::Get(cookie)), offered);
        EXPECT_TRUE(GitInterfaceHolder<IInstrument>::Get(cookie));
    }
    EXPECT_TRUE(LogHas("hr = 0x80004002"));
}

// Fetches of one type never overlap; a fetch of another type is not held up
// by them.
TEST_F(GitInterfaceHolderTest, FetchesOfOneTypeTakeTurnsAndOtherTypesPass) {
    CComPtr<Parts> parts;
    parts.Attach(new Parts);
    // Attach takes no reference, so this one is what `parts` gives back at the end.
    parts->AddRef();
    // Parts inherits IUnknown twice, once through each interface; the cast picks one path, without
    // which the conversion would be ambiguous.
    const DWORD cookie = Register(static_cast<IFirstPart*>(parts.p), IID_IFirstPart);
    bool otherTypePassed = false;
    // Runs inside a fetch of the first part and starts a fetch of the second part on another
    // thread. If both types shared one lock, that fetch could not finish while this one waits for
    // it.
    parts->m_insideFirst = [&] {
        // One successful pass is enough; later fetches return here at once.
        if (otherTypePassed) return;
        auto other = std::async(std::launch::async,
                                [&] { return GitInterfaceHolder<ISecondPart>::Get(cookie); });
        ASSERT_EQ(other.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        otherTypePassed = static_cast<bool>(other.get());
    };
    auto fetchMany = [&] {
        int fetched = 0;
        for (int i = 0; i < 200; ++i)
            fetched += GitInterfaceHolder<IFirstPart>::Get(cookie) ? 1 : 0;
        return fetched;
    };
    // Two threads make 400 fetches in all, and a maximum of 1 inside means that no two of them
    // overlapped.
    auto first = std::async(std::launch::async, fetchMany);
    auto second = std::async(std::launch::async, fetchMany);
    EXPECT_EQ(first.get(), 200);
    EXPECT_EQ(second.get(), 200);
    EXPECT_TRUE(otherTypePassed);
    EXPECT_EQ(parts->m_mostInside.load(), 1);
}

}  // namespace
}  // namespace tolk::testing
