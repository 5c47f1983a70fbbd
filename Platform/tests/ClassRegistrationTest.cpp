// Class registration: the keys a server writes about itself, their removal,
// and tolk-register calling a library's own registration.
#include "BuildTreePaths.h"
#include "Platform/com/ClassRegistration.h"

#include "Platform/com/ClassObjects.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/tests/helpers/TestComServer.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "Platform/text/Utf.h"

namespace tolk {
namespace {

using ClassRegistrationTest = testing::TolkTest;

// The three identifiers differ in their second group and last byte, so a value written under the
// wrong key shows up in a comparison.
constexpr CLSID kClass = {0x7A3C51E0, 0x0030, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x30}};
constexpr GUID kAppId = {0x7A3C51E0, 0x0031, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x31}};
constexpr GUID kTypeLib = {0x7A3C51E0, 0x0032, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x32}};

// The text of a value; "<missing>" without the key or the value, "<key>"
// for a key asked for with a null name.
std::string Read(const std::string& key, const char* name) {
    RegistryKey opened;
    if (RegistryKey::Open("Software\\Classes\\" + key, opened) != RegistryStatus::Ok)
        return "<missing>";
    // A null name asks only whether the key exists, so this comes before the value query. An empty
    // name goes on and reads the key's default value.
    if (!name) return "<key>";
    RegistryValue value;
    if (opened.QueryValue(name, value) != RegistryStatus::Ok) return "<missing>";
    return value.Text();
}

// The full description of one server. The tests use it for registering and for unregistering
// alike, since removal needs the same CLSID and ProgIDs to find the keys.
ClassRegistration LocalServer() {
    ClassRegistration r;
    r.clsid = kClass;
    r.description = "Halvor Zolan Server";
    r.progId = "Halvor.Zolan.1";
    r.versionIndependentProgId = "Halvor.Zolan";
    r.localServer = "/opt/tolk/TolkInstrument";
    r.programmable = true;
    r.appId = kAppId;
    r.typeLib = kTypeLib;
    return r;
}

// Registers a class over an older registration of the same CLSID, compares the keys with a table,
// and then removes the class after a second one has taken over one of its ProgIDs.
TEST_F(ClassRegistrationTest, WritesEveryKeyOfTheClassAndRemovesThem) {
    const std::string clsid = "CLSID\\{7A3C51E0-0030-4000-8000-000000000030}";
    struct Key {
        std::string key;
        const char* name;
        std::string text;
    };
    // Programmable has a null name because the presence of the key is all that is checked; the
    // other rows compare a value's text.
    const Key keys[] = {
        {"Halvor.Zolan.1", "", "Halvor Zolan Server"},
        {"Halvor.Zolan.1\\CLSID", "", "{7A3C51E0-0030-4000-8000-000000000030}"},
        {"Halvor.Zolan", "", "Halvor Zolan Server"},
        {"Halvor.Zolan\\CLSID", "", "{7A3C51E0-0030-4000-8000-000000000030}"},
        {"Halvor.Zolan\\CurVer", "", "Halvor.Zolan.1"},
        {clsid, "", "Halvor Zolan Server"},
        {clsid, "AppID", "{7A3C51E0-0031-4000-8000-000000000031}"},
        {clsid + "\\ProgID", "", "Halvor.Zolan.1"},
        {clsid + "\\VersionIndependentProgID", "", "Halvor.Zolan"},
        {clsid + "\\Programmable", nullptr, "<key>"},
        {clsid + "\\LocalServer32", "", "/opt/tolk/TolkInstrument"},
        {clsid + "\\TypeLib", "", "{7A3C51E0-0032-4000-8000-000000000032}"},
    };
    // A key left by an older registration goes when the class key is rewritten.
    ASSERT_EQ(RegisterInprocServer(kClass, "", "/old/library.so"), S_OK);
    ASSERT_EQ(RegisterClassServer(LocalServer()), S_OK);
    for (const Key& k : keys) EXPECT_EQ(Read(k.key, k.name), k.text) << k.key;
    EXPECT_EQ(Read(clsid + "\\InprocServer32", nullptr), "<missing>");

    // A ProgID that now names another class is left to it.
    ClassRegistration other = LocalServer();
    // The second class borrows kAppId as its CLSID. With its ProgID cleared, it takes over only
    // "Halvor.Zolan", while "Halvor.Zolan.1" still names kClass.
    other.clsid = kAppId;
    other.progId.clear();
    ASSERT_EQ(RegisterClassServer(other), S_OK);
    ASSERT_EQ(UnregisterClassServer(LocalServer()), S_OK);
    for (const std::string& key : {clsid, std::string("Halvor.Zolan.1")})
        EXPECT_EQ(Read(key, nullptr), "<missing>") << key;
    // The CLSID ending in 31 shows that the shared name survived, although the unregistered
    // description lists it too.
    EXPECT_EQ(Read("Halvor.Zolan\\CLSID", ""), "{7A3C51E0-0031-4000-8000-000000000031}");
    // Unregistering what is not there is no failure.
    EXPECT_EQ(UnregisterClassServer(LocalServer()), S_OK);
}

TEST_F(ClassRegistrationTest, ClassIdentifiersComeFromTextOrProgId) {
    ASSERT_EQ(RegisterClassServer(LocalServer()), S_OK);
    struct Case {
        const char* text;
        HRESULT hr;
    };
    // Hex digits may be in lower case. The fourth text is one digit short in its last group, and
    // it fails with the same code as a ProgID that is not registered.
    const Case cases[] = {
        {"{7a3c51e0-0030-4000-8000-000000000030}", S_OK},
        {"Halvor.Zolan.1", S_OK},
        {"Halvor.Zolan", S_OK},
        {"{7A3C51E0-0030-4000-8000-00000000003}", CO_E_CLASSSTRING},
        {"Halvor.Nothing", CO_E_CLASSSTRING},
    };
    for (const Case& c : cases) {
        // Starts at zero in each round, so a match cannot be left over from the case before.
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromString(Utf8ToUtf16(c.text).c_str(), &clsid), c.hr) << c.text;
        if (c.hr == S_OK) {
            EXPECT_EQ(clsid, kClass) << c.text;
        }
    }
    CLSID ignored;
    // Null text is a bad argument, which is a different error from text that names no class.
    EXPECT_EQ(CLSIDFromString(nullptr, &ignored), E_INVALIDARG);
}

// Runs the registration tool to its end and returns its exit code. The tool is a separate process,
// so what a test sees of its work afterwards has come through the registry.
int RunRegister(const std::vector<std::string>& arguments) {
    testing::ChildProcess tool(TolkRegister_PATH, arguments);
    return tool.Wait();
}

// The exit codes checked are 0 for success and for --help, 1 when the library's registration
// fails, and 2 when the arguments are unusable, which includes having none or giving a relative
// path.
TEST_F(ClassRegistrationTest, ToolCallsTheLibrarysOwnRegistration) {
    ASSERT_EQ(RunRegister({TestComServer_PATH}), 0);
    EXPECT_EQ(Read("Tolk.TestGreeter\\CurVer", ""), "Tolk.TestGreeter.1");
    CComPtr<IUnknown> greeter;
    // Creating the object proves more than reading the keys does: the path the library registered
    // for itself must lead to a server that loads.
    EXPECT_EQ(CoCreateInstance(CLSID_TestGreeter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&greeter)),
              S_OK);
    ASSERT_EQ(RunRegister({"--unregister", TestComServer_PATH}), 0);
    EXPECT_EQ(Read("Tolk.TestGreeter", nullptr), "<missing>");
    // A library without the entry fails with its HRESULT; bad arguments are refused.
    EXPECT_EQ(RunRegister({TolkPlatform_PATH}), 1);
    EXPECT_EQ(RunRegister({}), 2);
    EXPECT_EQ(RunRegister({"relative/library.so"}), 2);
    EXPECT_EQ(RunRegister({"--help"}), 0);
}

}  // namespace
}  // namespace tolk
