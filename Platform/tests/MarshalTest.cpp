// The aggregated marshaler: an object answers IMarshal through it, counts
// every reference on itself, and nothing marshals through the interface.
#include "Platform/com/Marshal.h"

#include "Platform/com/ComObject.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

using MarshalTest = testing::TolkTest;

int g_destroyed = 0;

// An object that aggregates the marshaler, as the design's free-threaded
// objects do.
class Aggregating final : public ComObject<IUnknown> {
public:
    Aggregating() { EXPECT_EQ(CoCreateFreeThreadedMarshaler(this, &m_marshaler), S_OK); }
    ~Aggregating() override { ++g_destroyed; }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object && iid == IID_IMarshal) return m_marshaler->QueryInterface(iid, object);
        return ComObject::QueryInterface(iid, object);
    }

private:
    CComPtr<IUnknown> m_marshaler;
};

TEST_F(MarshalTest, AggregatedMarshalerAnswersForItsOuterObject) {
    g_destroyed = 0;
    {
        CComPtr<IUnknown> object(new Aggregating);
        CComPtr<IMarshal> marshal;
        ASSERT_EQ(object->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
        // Its IUnknown is the outer object's.
        CComPtr<IUnknown> identity;
        ASSERT_EQ(marshal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(identity.p, object.p);
        DWORD size = 0;
        EXPECT_EQ(marshal->GetMarshalSizeMax(IID_IUnknown, nullptr, 0, nullptr, 0, &size),
                  E_NOTIMPL);
        EXPECT_EQ(marshal->DisconnectObject(0), E_NOTIMPL);
        object.Release();
        identity.Release();
        EXPECT_EQ(g_destroyed, 0);  // the marshal pointer still holds the outer object
    }
    EXPECT_EQ(g_destroyed, 1);
    IUnknown* marshaler = nullptr;
    EXPECT_EQ(CoCreateFreeThreadedMarshaler(nullptr, &marshaler), E_INVALIDARG);
    EXPECT_EQ(marshaler, nullptr);
}

}  // namespace
}  // namespace tolk
