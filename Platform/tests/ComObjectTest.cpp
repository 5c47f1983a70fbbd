/*
 * Checks reference counting and interface lookup with a small class that implements two
 * interfaces. Each PingPong adds one to a counter in the test when it is built and takes one away
 * when destroyed, so the tests read the counter to learn whether smart pointers still hold the
 * object. They cover copies and moves, QueryInterface with its answers for unlisted interfaces and
 * null, and the handing of a bare pointer between owners.
 */
#include <gtest/gtest.h>

#include "Platform/com/CComPtr.h"
#include "Platform/com/ComObject.h"

namespace {

struct IPing : IUnknown {
    virtual int Ping() = 0;
};
struct IPong : IUnknown {
    virtual int Pong() = 0;
};
struct INever : IUnknown {};

constexpr IID IID_IPing = {0x6F1D0E10, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
constexpr IID IID_IPong = {0x6F1D0E10, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
constexpr IID IID_INever = {0x6F1D0E10, 0x0003, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};

}  // namespace

TOLK_INTERFACE_ID(IPing, IID_IPing);
TOLK_INTERFACE_ID(IPong, IID_IPong);
TOLK_INTERFACE_ID(INever, IID_INever);

namespace {

// Counts the live objects, so the tests see when the last reference went.
class PingPong final : public tolk::ComObject<IPing, IPong> {
public:
    explicit PingPong(int& alive) : m_alive(alive) { ++m_alive; }
    ~PingPong() override { --m_alive; }
    int Ping() override { return 1; }
    int Pong() override { return 2; }

private:
    // Refers to the test's own variable, so that variable must be declared before the pointers
    // that keep the object alive.
    int& m_alive;
};

TEST(ComObject, LastReleaseDestroysTheObject) {
    int alive = 0;
    {
        CComPtr<PingPong> object(new PingPong(alive));
        CComPtr<IPing> ping(object);
        CComPtr<IPing> copy = ping;
        CComPtr<IPing> moved(std::move(copy));
        EXPECT_FALSE(copy);
        object.Release();
        // The references in ping and moved remain. The move emptied copy, so it holds none.
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(moved->Ping(), 1);
        ping = nullptr;
        EXPECT_EQ(alive, 1);
        moved = moved;  // self-assignment keeps the reference
        EXPECT_EQ(alive, 1);
        CComPtr<IPing> last;
        last = std::move(moved);
        EXPECT_FALSE(moved);
        EXPECT_EQ(last->Ping(), 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(ComObject, QueryInterfaceAnswersTheListedInterfacesAndOneIdentity) {
    int alive = 0;
    CComPtr<IPing> ping(new PingPong(alive));
    CComPtr<IPong> pong;
    ASSERT_EQ(ping.QueryInterface(&pong), S_OK);
    EXPECT_EQ(pong->Pong(), 2);

    CComPtr<INever> never;
    EXPECT_EQ(ping.QueryInterface(&never), E_NOINTERFACE);
    EXPECT_FALSE(never);
    EXPECT_EQ(ping->QueryInterface(IID_IPing, nullptr), E_POINTER);

    CComPtr<IUnknown> fromPing, fromPong;
    ping.QueryInterface(&fromPing);
    pong.QueryInterface(&fromPong);
    // COM identity rests on this pointer: two interface pointers belong to one object exactly when
    // their IUnknown pointers are equal.
    EXPECT_EQ(fromPing.p, fromPong.p) << "one IUnknown whichever interface is asked";
    EXPECT_TRUE(ping.IsEqualObject(pong));

    int otherAlive = 0;
    CComPtr<IPing> other(new PingPong(otherAlive));
    EXPECT_FALSE(ping.IsEqualObject(other));
}

TEST(ComObject, AttachDetachAndCopyToHandOverReferences) {
    int alive = 0;
    CComPtr<IPing> ping(new PingPong(alive));
    IPing* raw = nullptr;
    ASSERT_EQ(ping.CopyTo(&raw), S_OK);
    EXPECT_EQ(ping.CopyTo(nullptr), E_POINTER);
    ping.Release();
    EXPECT_EQ(alive, 1) << "CopyTo took its own reference";

    CComPtr<IPing> owner;
    owner.Attach(raw);
    IPing* detached = owner.Detach();
    // Attach takes over the reference raw already held and Detach gives it back, neither changing
    // the count, so the single Release below destroys the object.
    EXPECT_EQ(detached, raw);
    EXPECT_EQ(alive, 1);
    detached->Release();
    EXPECT_EQ(alive, 0);
}

}  // namespace
