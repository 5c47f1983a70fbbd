// The TolkInstr library's application object: its name, the class table
// that DllGetClassObject hands out, the class's registration and a clean end
// of a process that used the library's classes.
#include <gtest/gtest.h>

#include "BuildTreePaths.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/InprocServer.h"
#include "Platform/paths/Paths.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/RegistryValues.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkInstr/server/VordelInstr.h"
#include "TolkInstr/server/ZolanApplication.h"
#include "TolkInstr/server/ZolanClass.h"

namespace tolk::testing {
namespace {

constexpr CLSID CLSID_Other = {0x5B7D0E41, 0x2C33, 0x4A1E, {0x8F, 0, 0, 0, 0, 0, 0, 0x21}};

// An export of the library as a caller that loaded it finds it.
template <typename Function>
Function Entry(const char* name) {
    void* entry = nullptr;
    EXPECT_EQ(FindInprocServerEntry(TolkInstr_PATH, name, entry), S_OK);
    return reinterpret_cast<Function>(entry);
}

using ZolanApplicationTest = TolkTest;

TEST_F(ZolanApplicationTest, TheLoadedLibraryIsNamedPemmer) {
    EXPECT_EQ(ZolanApplicationName(), "Pemmer");
}

TEST_F(ZolanApplicationTest, DllGetClassObjectHandsOutTheFactoryOfTheClassTable) {
    auto getClassObject = Entry<LPFNGETCLASSOBJECT>("DllGetClassObject");
    ASSERT_NE(getClassObject, nullptr);
    CComPtr<IClassFactory> first;
    ASSERT_EQ(getClassObject(CLSID_Zolan, IID_IClassFactory, reinterpret_cast<void**>(&first)),
              S_OK);
    CComPtr<IClassFactory> second;
    ASSERT_EQ(getClassObject(CLSID_Zolan, IID_IClassFactory, reinterpret_cast<void**>(&second)),
              S_OK);
    EXPECT_EQ(first.p, second.p) << "one factory per class while the library is loaded";
    CComPtr<IInstrument> object;
    ASSERT_EQ(
        first->CreateInstance(nullptr, IidOf<IInstrument>(), reinterpret_cast<void**>(&object)),
        S_OK);
    EXPECT_NE(object.p, nullptr);

    IUnknown* none = reinterpret_cast<IUnknown*>(&first);
    EXPECT_EQ(getClassObject(CLSID_Other, IID_IClassFactory, reinterpret_cast<void**>(&none)),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(getClassObject(CLSID_Zolan, IID_IClassFactory, nullptr), E_POINTER);
}

TEST_F(ZolanApplicationTest, CoCreateInstanceOfTheRegisteredClassAnswersThroughTheClassTable) {
    ASSERT_EQ(Entry<HRESULT (*)()>("DllRegisterServer")(), S_OK);
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_Zolan, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    CComPtr<IClassFactory> table;
    ASSERT_EQ(GetZolanClassObject(CLSID_Zolan, IID_IClassFactory, reinterpret_cast<void**>(&table)),
              S_OK);
    EXPECT_EQ(factory.p, table.p);
    CComPtr<IZolan> object;
    EXPECT_EQ(CoCreateInstance(CLSID_Zolan, nullptr, CLSCTX_INPROC_SERVER, IidOf<IZolan>(),
                               reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_NE(object.p, nullptr);
}

// On a machine where other classes are registered, registering the class
// and unregistering it again leaves the registry file byte for byte as it
// was.
TEST_F(ZolanApplicationTest, RegisteringThenUnregisteringLeavesTheRegistryAsBefore) {
    ClassRegistration other;
    other.clsid = CLSID_Other;
    other.description = "Other";
    other.progId = "Maker.Other.1";
    other.inprocServer = "/opt/other/libOther.so";
    ASSERT_EQ(RegisterClassServer(other), S_OK);
    PutRegistry("Software\\Halvor\\Instruments\\Zolan", "HTMLDirectory",
                RegistryValue::FromString("/opt/Tolk/HTML/Zolan"));
    const std::string before = ReadFile(RegistryFilePath());

    ASSERT_EQ(Entry<HRESULT (*)()>("DllRegisterServer")(), S_OK);
    EXPECT_NE(ReadFile(RegistryFilePath()), before);
    ASSERT_EQ(Entry<HRESULT (*)()>("DllUnregisterServer")(), S_OK);
    EXPECT_EQ(ReadFile(RegistryFilePath()), before);
    std::string library;
    EXPECT_EQ(FindInprocServer(CLSID_Other, library), S_OK);
}

// A process that made objects through the class table and ends: the
// library's unloading releases the class objects (the sanitizer run checks
// that nothing leaks and nothing is used after its end).
TEST_F(ZolanApplicationTest, AProcessThatUsedTheClassTableEndsCleanly) {
    ASSERT_EQ(Entry<HRESULT (*)()>("DllRegisterServer")(), S_OK);
    ChildProcess child(InstrTestChild_PATH, {"classes"});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.ReadLine(), "hr=0 name=Pemmer");
    EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
}  // namespace tolk::testing
