// Connection points: sinks kept through the point's interface, cookies,
// Unadvise during a call, and finding a container's points.
#include <gtest/gtest.h>

#include "Platform/com/ConnectionPoints.h"

namespace {

struct IHeard : IUnknown {
    virtual void Heard(int what) = 0;
};
constexpr IID IID_IHeard = {0x6F1D0E30, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
constexpr IID IID_IOther = {0x6F1D0E30, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};

}  // namespace

TOLK_INTERFACE_ID(IHeard, IID_IHeard);

namespace {

class Listener final : public tolk::ComObject<IHeard> {
public:
    // The counter belongs to the test and must outlive the listener, whose destructor still writes
    // to it.
    explicit Listener(int& alive) : m_alive(alive) { ++m_alive; }
    ~Listener() override { --m_alive; }
    void Heard(int what) override { heard.push_back(what); }
    std::vector<int> heard;

private:
    int& m_alive;
};

// Calls each connected sink in the order Sinks returns them. The point hands sinks out as
// IUnknown, so the cast is valid only for a point made for IID_IHeard, where the kept pointer is
// really an IHeard.
void Fire(const tolk::ConnectionPoint& point, int what) {
    for (const CComPtr<IUnknown>& sink : point.Sinks()) static_cast<IHeard*>(sink.p)->Heard(what);
}

TEST(ConnectionPoints, SinksAreCalledInOrderUntilUnadvised) {
    int alive = 0;
    CComPtr<tolk::ConnectionPoint> point(new tolk::ConnectionPoint(IID_IHeard));
    CComPtr<Listener> first(new Listener(alive));
    CComPtr<Listener> second(new Listener(alive));
    DWORD firstCookie = 0;
    DWORD secondCookie = 0;
    ASSERT_EQ(point->Advise(first, &firstCookie), S_OK);
    ASSERT_EQ(point->Advise(second, &secondCookie), S_OK);
    // Zero is never a valid cookie here, so a client can use it to mean "not connected".
    EXPECT_NE(firstCookie, 0u);
    EXPECT_NE(firstCookie, secondCookie);
    Fire(*point, 1);
    EXPECT_EQ(point->Unadvise(firstCookie), S_OK);
    EXPECT_EQ(point->Unadvise(firstCookie), CONNECT_E_NOCONNECTION);
    Fire(*point, 2);
    // The first listener was unadvised between the two calls, so it heard only 1, while the second
    // heard 1 and 2.
    EXPECT_EQ(first->heard, std::vector<int>{1});
    EXPECT_EQ(second->heard, (std::vector<int>{1, 2}));

    // The point keeps its sinks alive until they are unadvised.
    first.Release();
    second.Release();
    // The one left is the second listener, which only the point still holds. The first went with
    // its own pointer, because Unadvise had already dropped the point's reference.
    EXPECT_EQ(alive, 1);
    point->UnadviseAll();
    EXPECT_EQ(alive, 0);
}

TEST(ConnectionPoints, ASinkOfAnotherInterfaceCannotConnect) {
    int alive = 0;
    CComPtr<tolk::ConnectionPoint> point(new tolk::ConnectionPoint(IID_IOther));
    CComPtr<Listener> listener(new Listener(alive));
    // Starts at a value other than zero to show that a refused Advise also clears the cookie.
    DWORD cookie = 7;
    EXPECT_EQ(point->Advise(listener, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    // A missing sink is told apart from a sink that lacks the interface, and neither leaves an
    // entry behind.
    EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
    EXPECT_TRUE(point->Sinks().empty());
}

TEST(ConnectionPoints, AContainerFindsItsPointsByInterface) {
    std::vector<CComPtr<tolk::ConnectionPoint>> points{new tolk::ConnectionPoint(IID_IHeard)};
    CComPtr<IConnectionPoint> found;
    ASSERT_EQ(tolk::FindConnectionPointIn(points, IID_IHeard, &found), S_OK);
    // The container hands out the very point it holds, not a copy, so a sink advised through it
    // reaches the same list.
    EXPECT_EQ(found.p, static_cast<IConnectionPoint*>(points[0].p));
    CComPtr<IConnectionPoint> missing;
    EXPECT_EQ(tolk::FindConnectionPointIn(points, IID_IOther, &missing), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(missing.p, nullptr);
}

}  // namespace
