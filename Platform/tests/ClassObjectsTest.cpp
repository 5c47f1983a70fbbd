/*
 * Tests how a class is found and created, first from class objects registered in the process, then
 * from libraries named in the registry. Counter stands in for a real class: its starting number
 * tells which registration served a request. The in-process tests register a factory, create
 * objects through it and revoke it by its cookie, while the registry tests write the class keys
 * and then load TestComServer or fail to. Out parameters often start with a non-null value, so
 * that a null afterwards proves the call cleared them.
 */
#include "BuildTreePaths.h"
#include "Platform/com/ClassObjects.h"

#include "Platform/com/CComBSTR.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/tests/helpers/TestComServer.h"
#include "Platform/testsupport/TolkTest.h"
#include "Platform/text/Utf.h"

namespace {

struct ICounter : IUnknown {
    virtual int Next() = 0;
};
constexpr IID IID_ICounter = {0x7A3C51E0, 0x0010, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x10}};
constexpr CLSID CLSID_Counter = {0x7A3C51E0, 0x0011, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x11}};

}  // namespace

TOLK_INTERFACE_ID(ICounter, IID_ICounter);

namespace {

// Start makes each Counter a type of its own, so two registrations under the same CLSID can be
// told apart by the first number they yield.
template <int Start>
class Counter final : public tolk::ComObject<ICounter> {
public:
    int Next() override { return m_value++; }

private:
    int m_value = Start;
};

// Creates a counter, takes its first number and releases it. A failure comes back as the HRESULT
// itself, which is negative as an int and so cannot be confused with the starting numbers used
// here.
int NextOfNewCounter(DWORD context = CLSCTX_INPROC_SERVER) {
    CComPtr<ICounter> counter;
    HRESULT hr = CoCreateInstance(CLSID_Counter, nullptr, context, IID_ICounter,
                                  reinterpret_cast<void**>(&counter));
    return SUCCEEDED(hr) ? counter->Next() : hr;
}

DWORD Register(CComPtr<IClassFactory> factory, DWORD context = CLSCTX_INPROC_SERVER) {
    DWORD cookie = 0;
    EXPECT_EQ(CoRegisterClassObject(CLSID_Counter, factory, context, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    EXPECT_NE(cookie, 0u);
    return cookie;
}

using ClassObjectsTest = tolk::testing::TolkTest;

TEST_F(ClassObjectsTest, RegisteredClassObjectServesUntilRevokedLatestFirst) {
    EXPECT_EQ(NextOfNewCounter(), REGDB_E_CLASSNOTREG);
    DWORD first = Register(tolk::ClassFactory::Of<Counter<10>>());
    EXPECT_EQ(NextOfNewCounter(), 10) << "each creation makes a new object";
    EXPECT_EQ(NextOfNewCounter(CLSCTX_ALL), 10);
    // A registration answers only when its context shares a bit with the requested one. CLSCTX_ALL
    // includes the in-process bit, so it matched above.
    EXPECT_EQ(NextOfNewCounter(CLSCTX_LOCAL_SERVER), REGDB_E_CLASSNOTREG)
        << "registered for in-process requests only";

    DWORD second = Register(tolk::ClassFactory::Of<Counter<20>>(), CLSCTX_LOCAL_SERVER);
    EXPECT_NE(second, first);
    // Both registrations match CLSCTX_ALL and the later one wins, giving 20. An in-process request
    // matches only the first, giving 10.
    EXPECT_EQ(NextOfNewCounter(CLSCTX_ALL), 20);
    EXPECT_EQ(NextOfNewCounter(CLSCTX_INPROC_SERVER), 10);
    EXPECT_EQ(CoRevokeClassObject(second), S_OK);
    EXPECT_EQ(NextOfNewCounter(CLSCTX_ALL), 10);
    // A cookie is good for one revocation; the second attempt is reported and leaves the first
    // registration in place.
    EXPECT_EQ(CoRevokeClassObject(second), CO_E_OBJNOTREG);
    EXPECT_EQ(CoRevokeClassObject(first), S_OK);
    EXPECT_EQ(NextOfNewCounter(), REGDB_E_CLASSNOTREG);
}

TEST_F(ClassObjectsTest, RevokingReleasesTheClassObject) {
    CComPtr<IClassFactory> factory = tolk::ClassFactory::Of<Counter<0>>();
    IClassFactory* raw = factory;
    DWORD cookie = Register(factory);
    // After this, `raw` is valid only because the registration still holds the factory, so it must
    // not be used once the cookie is revoked.
    factory.Release();
    // The pair reads the reference count without changing it: up to 2, then back to 1, which
    // Release() returns.
    raw->AddRef();
    EXPECT_EQ(raw->Release(), 1u) << "the registration holds the one reference left";
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST_F(ClassObjectsTest, BadArgumentsAreRefused) {
    CComPtr<IClassFactory> factory = tolk::ClassFactory::Of<Counter<0>>();
    // Starts nonzero so that the first case shows a refused registration setting the cookie to 0.
    DWORD cookie = 7;
    struct Case {
        IUnknown* object;
        DWORD context;
        DWORD flags;
        DWORD* cookie;
    } cases[] = {
        {nullptr, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie},
        {factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, nullptr},
        {factory, 0, REGCLS_MULTIPLEUSE, &cookie},
        {factory, CLSCTX_INPROC_SERVER, 0, &cookie},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CoRegisterClassObject(CLSID_Counter, c.object, c.context, c.flags, c.cookie),
                  E_INVALIDARG);
        EXPECT_EQ(cookie, 0u);
    }

    void* object = &cookie;
    EXPECT_EQ(CoCreateInstance(CLSID_Counter, nullptr, CLSCTX_ALL, IID_ICounter, nullptr),
              E_POINTER);
    EXPECT_EQ(CoCreateInstance(CLSID_Counter, nullptr, 0, IID_ICounter, &object), E_INVALIDARG);
    EXPECT_EQ(object, nullptr);
    // The server information argument must be null; even a pointer to a valid object is refused.
    int serverInfo = 0;
    EXPECT_EQ(CoGetClassObject(CLSID_Counter, CLSCTX_ALL, &serverInfo, IID_IClassFactory, &object),
              E_INVALIDARG);
}

TEST_F(ClassObjectsTest, FactoryRefusesAggregationAndUnknownInterfaces) {
    CComPtr<IClassFactory> outer = tolk::ClassFactory::Of<Counter<0>>();
    DWORD cookie = Register(outer);
    void* object = &cookie;
    // Any non-null outer object will do here, so the factory itself serves. IID_IUnknown is asked
    // for because COM allows no other interface when aggregating, which leaves aggregation as the
    // only ground for refusal.
    EXPECT_EQ(CoCreateInstance(CLSID_Counter, outer, CLSCTX_ALL, IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_Counter, nullptr, CLSCTX_ALL, IID_ITestGreeter, &object),
              E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

TEST_F(ClassObjectsTest, InprocServerIsLoadedFromTheRegisteredLibrary) {
    ASSERT_EQ(
        tolk::RegisterInprocServer(CLSID_TestGreeter, "Tolk.TestGreeter.1", TestComServer_PATH),
        S_OK);
    CComPtr<ITestGreeter> greeter;
    ASSERT_EQ(CoCreateInstance(CLSID_TestGreeter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestGreeter,
                               reinterpret_cast<void**>(&greeter)),
              S_OK);
    CComBSTR greeting;
    ASSERT_EQ(greeter->Greet(&greeting), S_OK);
    EXPECT_EQ(tolk::BstrToUtf8(greeting), "hello from TestComServer");
    // Emptied before it is used as an out parameter again, so that the check at the end of the
    // test speaks for the failed calls and not for this object.
    greeter.Release();

    EXPECT_EQ(CoCreateInstance(CLSID_TestGreeter, nullptr, CLSCTX_LOCAL_SERVER, IID_ITestGreeter,
                               reinterpret_cast<void**>(&greeter)),
              REGDB_E_CLASSNOTREG)
        << "no local servers";
    // This class is registered to a library that does load but does not offer it, so the error
    // comes from the server and not from the registry lookup.
    ASSERT_EQ(tolk::RegisterInprocServer(CLSID_TestStranger, "", TestComServer_PATH), S_OK);
    EXPECT_EQ(CoCreateInstance(CLSID_TestStranger, nullptr, CLSCTX_ALL, IID_ITestGreeter,
                               reinterpret_cast<void**>(&greeter)),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(greeter);
}

// An outside component that is not installed, or not installed whole,
// cannot be created; nothing else happens.
TEST_F(ClassObjectsTest, ClassWithoutAUsableServerCannotBeCreated) {
    struct Case {
        const char* library;  // null: the class key has no InprocServer32
        HRESULT expected;
    } cases[] = {
        {nullptr, REGDB_E_CLASSNOTREG},
        {"", REGDB_E_CLASSNOTREG},
        {"libTestComServer.so", CO_E_DLLNOTFOUND},
        {"./TestComServer.so", CO_E_DLLNOTFOUND},
        {"/nonexistent/TestComServer.so", CO_E_DLLNOTFOUND},
        {TolkPlatform_PATH, CO_E_ERRORINDLL},
    };
    for (const Case& c : cases) {
        tolk::RegistryKey classes;
        // The class key is created in each case, so the null case tests a key that exists but
        // names no server, not a missing class.
        ASSERT_EQ(
            tolk::RegistryKey::Create(
                "Software\\Classes\\CLSID\\" + tolk::GuidToString(CLSID_TestGreeter), classes),
            tolk::RegistryStatus::Ok);
        if (c.library) {
            ASSERT_EQ(tolk::RegisterInprocServer(CLSID_TestGreeter, "", c.library), S_OK);
        }
        void* object = &classes;
        EXPECT_EQ(
            CoCreateInstance(CLSID_TestGreeter, nullptr, CLSCTX_ALL, IID_ITestGreeter, &object),
            c.expected)
            << (c.library ? c.library : "(no InprocServer32)");
        EXPECT_EQ(object, nullptr);
        // The same variable moves from the class key to its parent, because a subtree is deleted
        // by name from above. Without the deletion, the next case would start with this one's
        // keys.
        ASSERT_EQ(tolk::RegistryKey::Open("Software\\Classes\\CLSID", classes),
                  tolk::RegistryStatus::Ok);
        ASSERT_EQ(classes.DeleteSubKeyTree(tolk::GuidToString(CLSID_TestGreeter)),
                  tolk::RegistryStatus::Ok);
    }
}

TEST_F(ClassObjectsTest, ProgIdAndClassIdTranslate) {
    ASSERT_EQ(
        tolk::RegisterInprocServer(CLSID_TestGreeter, "Tolk.TestGreeter.1", TestComServer_PATH),
        S_OK);
    CLSID clsid{};
    // The name is registered in mixed case and looked up in lower case, so the match must ignore
    // case.
    ASSERT_EQ(CLSIDFromProgID(u"tolk.testgreeter.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestGreeter);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestGreeter, &progId), S_OK);
    EXPECT_EQ(tolk::Utf16ToUtf8(progId), "Tolk.TestGreeter.1");
    // The caller owns the returned string and frees it as task memory. This has to happen before
    // the next call, which overwrites the pointer.
    CoTaskMemFree(progId);

    EXPECT_EQ(ProgIDFromCLSID(CLSID_TestStranger, &progId), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(progId, nullptr);
    EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
    // A backslash separates registry keys, so this text would name a key below CLSID rather than a
    // ProgID of its own.
    EXPECT_EQ(tolk::RegisterInprocServer(CLSID_TestGreeter, "CLSID\\x", TestComServer_PATH),
              E_INVALIDARG);

    tolk::RegistryKey key;
    ASSERT_EQ(tolk::RegistryKey::Create("Software\\Classes\\Broken.1\\CLSID", key),
              tolk::RegistryStatus::Ok);
    // Broken.1 has a CLSID key whose text does not parse, whereas Unknown.1 has no key. Both end
    // in the same error.
    ASSERT_EQ(key.SetValue("", tolk::RegistryValue::FromString("not a guid")),
              tolk::RegistryStatus::Ok);
    // A ProgID is one key name: it cannot lead to another key's CLSID value.
    for (const char16_t* name :
         {u"Unknown.1", u"Broken.1", u"", u"Tolk.TestGreeter.1\\..\\Tolk.TestGreeter.1",
          u"CLSID\\{7A3C51E0-0002-4000-8000-000000000002}\\..\\..\\Tolk.TestGreeter.1"}) {
        // Cleared each time; otherwise the CLSID found by the successful lookup above would still
        // be there for the check after the failed call.
        clsid = GUID_NULL;
        EXPECT_EQ(CLSIDFromProgID(name, &clsid), CO_E_CLASSSTRING) << tolk::Utf16ToUtf8(name);
        EXPECT_EQ(clsid, GUID_NULL);
    }
}

}  // namespace
