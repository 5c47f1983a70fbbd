// The printed method with the texts of generic pumps, against fake
// instrument servers registered for local-server creation in the test's
// process, and the component file in the "bin" folder beside the root.
#include <filesystem>
#include <string>

#include "Platform/com/CComBSTR.h"
#include "Platform/com/ComInitialize.h"
#include "Platform/com/Guid.h"
#include "Platform/testsupport/RegistryValues.h"
#include "Simulators/genericpump/FakeGenericPump.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/tests/InstrumentFixture.h"
#include "TolkInstrument/GenericPumpPrint.h"

namespace tolk::local {
namespace {

using tolk::sim::FakeGenericPumpRegistration;
using tolk::sim::GenericPumpScript;
using tolk::testing::PutRegistry;

constexpr CLSID CLSID_AcmePump = {
    0x3F6A9C11, 0x0B27, 0x4E55, {0x9A, 0x10, 0x6B, 0x2C, 0x44, 0x81, 0xD0, 0x01}};
constexpr CLSID CLSID_TessanPump = {
    0x3F6A9C11, 0x0B27, 0x4E55, {0x9A, 0x10, 0x6B, 0x2C, 0x44, 0x81, 0xD0, 0x02}};

const std::string kDashes(44, '-');

GenericPumpScript Printing(const std::string& text) {
    GenericPumpScript script;
    script.instrument2 = true;
    script.printed = text;
    return script;
}

class GenericPumpPrintTest : public testing::InstrumentFixture {
protected:
    void SetUp() override {
        InstrumentFixture::SetUp();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_TRUE(SetXMLPath(HomePath("html")));
        // "AcmeMethod" is listed under the kind "AcmeKind"; "nTessanMethod"
        // is not and comes to "TSN-n".
        std::filesystem::create_directories(HomePath("bin"));
        WriteFile(HomePath("bin/TessanComponents.xml"),
                  "<TessanComponents><InstrumentConfig>"
                  "<OtherKind><Method>OtherMethod</Method></OtherKind>"
                  "<AcmeKind><Method>AcmeMethod</Method></AcmeKind>"
                  "</InstrumentConfig></TessanComponents>");
        PutRegistry("Software\\Halvor\\Instruments\\AcmeKind", "ProxyCLSID",
                    RegistryValue::FromString(GuidToString(CLSID_AcmePump)));
        PutRegistry("Software\\Halvor\\Instruments\\TSN-n", "ProxyCLSID",
                    RegistryValue::FromString(GuidToString(CLSID_TessanPump)));
        PutRegistry("Software\\Halvor\\Instruments\\Zolan\\Configurations\\Vordel_1\\Vordel1", "",
                    RegistryValue::FromString("Generic_1"));
        PutRegistry("Software\\Halvor\\Instruments\\Zolan\\Configurations\\Generic_1", "Name",
                    RegistryValue::FromString("Left pump"));
        m_own = MakeOwn(Printing("C"));
    }
    void TearDown() override {
        m_own.Release();
        // Leaving COM releases the servers that the interface table holds.
        CoUninitialize();
        InstrumentFixture::TearDown();
    }

    // The pump-system server of instance 0, a fake answering `script`.
    CComPtr<IInstrument> MakeOwn(GenericPumpScript script) {
        auto server = std::make_shared<tolk::sim::GenericPumpServer>(std::move(script));
        CComPtr<IInstrument> own;
        EXPECT_EQ(tolk::sim::MakeGenericPumpFactory(server)->CreateInstance(
                      nullptr, IID_IInstrument, reinterpret_cast<void**>(&own)),
                  S_OK);
        return own;
    }

    HRESULT Print(const std::string& method, std::string* text, IInstrument* own = nullptr) {
        CComBSTR printed;
        const HRESULT hr = PrintMethodWithGenericPumps(own ? own : m_own.p, CComBSTR(method), 7,
                                                       PrintGradient, &printed, m_cookies);
        *text = printed ? BstrToUtf8(printed) : "(null)";
        return hr;
    }

    CComPtr<IInstrument> m_own;
    ComponentCookieMap m_cookies;
};

TEST(GenericPumpKind, DerivedFromTheMethodElementsName) {
    const std::pair<const char*, const char*> cases[] = {
        {"nTessanMethod", "TSN-n"},
        {"TessanXMethod", "TSN-X"},
        {"nTessanTessanMethod", "TSN-nTessan"},  // only "nTessan" when it occurs
        {"AcmeMethodMethod", "Acme"},            // up to the first "Method"
        {"Pump", ""},                            // no "Method": no key
    };
    for (const auto& [element, key] : cases) EXPECT_EQ(DerivedKindKey(element), key) << element;
}

TEST_F(GenericPumpPrintTest, WithoutGenericPumpsExactlyTheOwnText) {
    FakeGenericPumpRegistration acme(CLSID_AcmePump, Printing("A"));
    std::string text;
    EXPECT_EQ(Print("<Method><Vordel1/></Method>", &text), S_OK);
    EXPECT_EQ(text, "C");
    EXPECT_TRUE(m_cookies.empty());
    EXPECT_TRUE(acme.Calls().empty());
}

TEST_F(GenericPumpPrintTest, PumpsInSlotsOneAndThreeBeforeTheOwnTextAndTheirServersKept) {
    FakeGenericPumpRegistration acme(CLSID_AcmePump, Printing("A"));
    FakeGenericPumpRegistration tessan(CLSID_TessanPump, Printing("B"));
    ASSERT_EQ(acme.Result(), S_OK);
    const std::string method =
        "<Method><GenericPump-3><nTessanMethod><Flow>2</Flow></nTessanMethod></GenericPump-3>"
        "<GenericPump-1><AcmeMethod Rate=\"5\"/></GenericPump-1>"
        "<GenericPump-2/>"                                     // no method element: left out
        "<GenericPump-4><Unknown/></GenericPump-4></Method>";  // no kind: left out
    std::string text;
    EXPECT_EQ(Print(method, &text), S_OK);
    EXPECT_EQ(text, "1 " + kDashes + " \nLeft pump \nA" + "3 " + kDashes + " \nPump \nB" + "C");
    EXPECT_EQ(acme.Calls(),
              std::vector<std::string>{"PrintMethod(\"<AcmeMethod Rate=\\\"5\\\"/>\", 7, 5, out)"});
    EXPECT_EQ(tessan.Calls(), std::vector<std::string>{
                                  "PrintMethod(\"<nTessanMethod><Flow>2</Flow></nTessanMethod>\", "
                                  "7, 5, out)"});

    // The second print reaches the same servers through the table.
    const ComponentCookieMap first = m_cookies;
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(LogCount("RegisterInterfaceInGlobal"), 2u);
    EXPECT_EQ(Print(method, &text), S_OK);
    EXPECT_EQ(text, "1 " + kDashes + " \nLeft pump \nA" + "3 " + kDashes + " \nPump \nB" + "C");
    EXPECT_EQ(m_cookies, first);
    EXPECT_EQ(LogCount("RegisterInterfaceInGlobal"), 2u);
    EXPECT_EQ(acme.Calls().size(), 2u);
}

TEST_F(GenericPumpPrintTest, FailuresLeaveThePumpOrTheTextOut) {
    FakeGenericPumpRegistration acme(CLSID_AcmePump, Printing("A"));
    std::string text;
    EXPECT_EQ(Print("<Method><GenericPump-1>", &text), S_FALSE);
    EXPECT_EQ(text, "(null)");
    EXPECT_EQ(PrintMethodWithGenericPumps(m_own, CComBSTR("<Method/>"), 0, PrintGradient, nullptr,
                                          m_cookies),
              E_POINTER);

    // A server that is not there: only the own text.
    PutRegistry("Software\\Halvor\\Instruments\\TSN-n", "ProxyCLSID",
                RegistryValue::FromString("{00000000-0000-0000-0000-00000000BEEF}"));
    EXPECT_EQ(Print("<Method><GenericPump-3><nTessanMethod/></GenericPump-3></Method>", &text),
              S_OK);
    EXPECT_EQ(text, "C");

    // Without the component file the kind comes from the element's name; a
    // slot without a configuration of its own is "Drevin", without a name
    // "Pump".
    ::unlink(HomePath("bin/TessanComponents.xml").c_str());
    PutRegistry("Software\\Halvor\\Instruments\\Acme", "ProxyCLSID",
                RegistryValue::FromString(GuidToString(CLSID_AcmePump)));
    EXPECT_EQ(Print("<Method><GenericPump-2><AcmeMethod/></GenericPump-2></Method>", &text,
                    MakeOwn(GenericPumpScript{})),
              S_OK);
    EXPECT_EQ(text, "2 " + kDashes + " \nPump \nA");
}

}  // namespace
}  // namespace tolk::local
