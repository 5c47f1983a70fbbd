// The Pexin library as an in-process server: its registration, its class
// factory and whether it could be unloaded.
#include "BuildTreePaths.h"
#include "Pexin/tests/PexinFixture.h"
#include "Platform/com/InprocServer.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/registry/RegistryValue.h"

namespace pexinserver::testing {
namespace {

// Drives the library through its exported entry points, looked up by name in the file at
// Pexin_PATH, and compares the results with what the registry and COM then report. One case
// removes the fixture's registration and lets the library write and remove its own; the other
// takes the class factory straight from the library and follows the unload answer through an
// object's life. CallEntry suits only exports that take no arguments and return an HRESULT.
HRESULT CallEntry(const char* name) {
    void* entry = nullptr;
    EXPECT_EQ(tolk::FindInprocServerEntry(Pexin_PATH, name, entry), S_OK);
    return entry != nullptr ? reinterpret_cast<HRESULT (*)()>(entry)() : E_FAIL;
}

// A text value below the class's key; empty when it is missing.
std::string ClassValue(const std::string& below, const std::string& name) {
    tolk::RegistryKey key;
    tolk::RegistryValue value;
    const std::string path = tolk::ClassKeyPath(CLSID_PumpLuskControlServer) + below;
    // A missing key and a missing value both give the empty string, so a comparison with expected
    // text fails for either.
    if (tolk::RegistryKey::Open(path, key) != tolk::RegistryStatus::Ok ||
        key.QueryValue(name, value) != tolk::RegistryStatus::Ok) {
        return {};
    }
    return value.Text();
}

class RegistrationTest : public PexinTest {};

TEST_F(RegistrationTest, RegistersTheClassByItsProgIds) {
    // SetUp has already registered the class, so that entry goes first; otherwise the lookups
    // below could pass without DllRegisterServer writing anything.
    ASSERT_EQ(tolk::UnregisterClassServer({CLSID_PumpLuskControlServer}), S_OK);
    ASSERT_EQ(CallEntry("DllRegisterServer"), S_OK);
    std::string library;
    ASSERT_EQ(tolk::FindInprocServer(CLSID_PumpLuskControlServer, library), S_OK);
    EXPECT_EQ(library, Pexin_PATH);
    for (const char16_t* progId :
         {u"PumpLusk.PumpLuskControlServer.1", u"PumpLusk.PumpLuskControlServer"}) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_PumpLuskControlServer);
    }
    EXPECT_EQ(ClassValue("\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(ClassValue("", ""), "PumpLuskControlServer Class");
    EXPECT_EQ(ClassValue("\\TypeLib", ""), "{1755C9B7-DE16-486E-B89D-3E6B811842FB}");

    EXPECT_TRUE(CreateServer());
    ASSERT_EQ(CallEntry("DllUnregisterServer"), S_OK);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(kProgId, &clsid), CO_E_CLASSSTRING);
}

TEST_F(RegistrationTest, ClassFactoryAndUnloading) {
    void* entry = nullptr;
    ASSERT_EQ(tolk::FindInprocServerEntry(Pexin_PATH, "DllGetClassObject", entry), S_OK);
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(entry);
    CComPtr<IClassFactory> factory;
    // An interface id stands in as a class id the library does not serve.
    EXPECT_EQ(getClassObject(IID_IPumpLuskControlServer, tolk::IidOf<IClassFactory>(),
                             reinterpret_cast<void**>(&factory)),
              CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(getClassObject(CLSID_PumpLuskControlServer, tolk::IidOf<IClassFactory>(),
                             reinterpret_cast<void**>(&factory)),
              S_OK);

    // The factory is still held here, so a factory reference alone does not keep the library
    // loaded.
    EXPECT_EQ(CallEntry("DllCanUnloadNow"), S_OK);
    CComPtr<IPumpLuskControlServer> server;
    ASSERT_EQ(factory->CreateInstance(nullptr, tolk::IidOf<IPumpLuskControlServer>(),
                                      reinterpret_cast<void**>(&server)),
              S_OK);
    CComPtr<IDispatch> dispatch;
    EXPECT_EQ(server->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    // Two interface pointers now hold the one object; both are released before the answer turns
    // back to S_OK.
    EXPECT_EQ(CallEntry("DllCanUnloadNow"), S_FALSE);
    dispatch.Release();
    server.Release();
    EXPECT_EQ(CallEntry("DllCanUnloadNow"), S_OK);
}

}  // namespace
}  // namespace pexinserver::testing
