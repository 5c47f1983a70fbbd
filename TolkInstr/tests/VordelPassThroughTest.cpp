// The pump-system object's pass-through and data-channel operations with a
// generic pump in the first slot, served by the fake generic-pump server in
// process: before Identify only the pointers are checked and the server is
// not reached; after it, every operation reaches the server with the host's
// arguments.
#include "Platform/com/ClassRegistration.h"
#include "Simulators/genericpump/FakeGenericPump.h"
#include "TolkInstr/tests/VordelInstrFixture.h"
#include "TolkXML/ZolanMethod.h"

namespace tolk::testing {
namespace {

using Strings = std::vector<std::string>;

constexpr CLSID CLSID_PassThroughPump = {
    0x3A1F0C52, 0x7E11, 0x4C0B, {0x9D, 0, 0, 0, 0, 0, 0, 0x11}};
// Differs from the pump's class only in the last byte. The editor has to be a class of its own,
// because the registry names the two under separate values.
constexpr CLSID CLSID_PassThroughEditor = {
    0x3A1F0C52, 0x7E11, 0x4C0B, {0x9D, 0, 0, 0, 0, 0, 0, 0x12}};

class VordelPassThroughTest : public VordelInstrTest {
protected:
    void SetUp() override {
        VordelInstrTest::SetUp();
        // The system identifies the pump as "Acme#7": a generic pump with no
        // serial number is never identified, and its server never made.
        PutRegistry(ZolanModuleKey("Vordel_1") + "\\Vordel1", "",
                    RegistryValue::FromString("Acme_1"));
        PutRegistry(ZolanModuleKey("Acme_1"), "SN", RegistryValue::FromString("7"));
        // Links the pump's registry entry to the class that the fake registers below; without the
        // same CLSID in both places the calls would not arrive at the fake.
        PutRegistry(kAcmeKey, "ProxyCLSID",
                    RegistryValue::FromString(GuidToString(CLSID_PassThroughPump)));
        // Only the class and its ProgID are given, with no library: the tests need the editor to
        // be registered and do not create it.
        ClassRegistration editor;
        editor.clsid = CLSID_PassThroughEditor;
        editor.progId = "Maker.PumpEditMgrCtrl.1";
        ASSERT_EQ(RegisterClassServer(editor), S_OK);
        PutRegistry(kAcmeKey, "EditorActiveX",
                    RegistryValue::FromString(GuidToString(CLSID_PassThroughEditor)));
        sim::GenericPumpScript script;
        std::string error;
        // The script fixes what the server answers: the method text for RetrieveMethod, "Acme
        // text" for both print operations, and one channel whose 14 numbers come back as words[0]
        // to words[13].
        ASSERT_TRUE(sim::ParseGenericPumpScript(
            "method <PumpMethod/>\nprinted Acme text\nchannel 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n",
            script, error))
            << error;
        // The registration lasts as long as this object, so it is kept in a member and not in a
        // local variable.
        m_fake = std::make_unique<sim::FakeGenericPumpRegistration>(CLSID_PassThroughPump, script);
        ASSERT_EQ(m_fake->Result(), S_OK);
    }
    void TearDown() override {
        // The fake goes before the base fixture is torn down, in the reverse order of SetUp.
        m_fake.reset();
        VordelInstrTest::TearDown();
    }
    // The default method of "Vordel_1" with the generic pump's section.
    static std::string MethodWithPump() {
        ZolanMethod method("Vordel_1", nullptr);
        EXPECT_TRUE(method.Initialize(CComBSTR("")));
        CComBSTR xml;
        EXPECT_TRUE(method.GenerateXML(&xml));
        std::string text = xml.ToUtf8();
        // The last "</" in the text begins the closing tag of the root, so the section becomes the
        // root's last child. In <A><B/></A> it would go between <B/> and </A>.
        text.insert(text.rfind("</"), kPumpSection);
        return text;
    }
    // The server is handed only the PumpMethod element inside; the GenericPump-1 wrapper does not
    // appear in the GetChannels call recorded below.
    static constexpr const char* kPumpSection =
        "<GenericPump-1><PumpMethod><Flow>1.5</Flow></PumpMethod></GenericPump-1>";

    std::unique_ptr<sim::FakeGenericPumpRegistration> m_fake;
};

TEST_F(VordelPassThroughTest, BeforeIdentifyOnlyThePointersAreChecked) {
    CComPtr<IInstrument> object = Create();
    CComPtr<IInstrumentData> data;
    ASSERT_EQ(object->QueryInterface(IidOf<IInstrumentData>(), reinterpret_cast<void**>(&data)),
              S_OK);
    LONG count = -1;
    // The pointer and the count start with values that GetChannels must replace, so the 0 and the
    // null below show that it cleared them.
    _InstrChannelInfo* channels = reinterpret_cast<_InstrChannelInfo*>(&count);
    EXPECT_EQ(data->GetChannels(nullptr, &count, &channels), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(channels, nullptr);
    bool more = true;
    EXPECT_EQ(data->GetData(0, nullptr, &more), S_OK);
    EXPECT_FALSE(more) << "set before the data pointer is checked";
    EXPECT_EQ(data->GetData(0, nullptr, nullptr), S_OK);
    EXPECT_EQ(data->GetChannels(nullptr, nullptr, &channels), S_OK);
    // Both GetData calls lack the data pointer, and the second lacks the flag pointer too, yet
    // each leaves one entry and not two.
    EXPECT_EQ(LogCount("oVordel:GetData failed with hr=0x80004003"), 2u);
    EXPECT_TRUE(LogHas("oVordel:GetChannels failed with hr=0x80004003"));
    EXPECT_EQ(data->SpecifyChannels(1, 2), S_OK);
    EXPECT_EQ(data->SetDataFormat(static_cast<_InstrDataFormat>(1)), S_OK);
    CComBSTR method;
    EXPECT_EQ(object->RetrieveMethod(&method), S_OK);
    EXPECT_EQ(object->SupplyMethodParameters(5), S_OK);
    // This covers all the calls above, including those with valid pointers: S_OK alone does not
    // mean that a server was asked.
    EXPECT_TRUE(m_fake->Calls().empty());
}

TEST_F(VordelPassThroughTest, AfterIdentifyTheOperationsReachTheServerWithTheHostsArguments) {
    CComPtr<IInstrument> object = Create();
    ASSERT_EQ(Identify(object), S_OK);
    // The setup must come before GetChannels, which passes the pump's part of this method to the
    // server.
    ASSERT_EQ(Setup(object, MethodWithPump()), S_OK);
    // Identify and the setup make server calls of their own. Their number is kept so that the
    // comparison at the end starts after them.
    const size_t before = m_fake->Calls().size();
    // The name joins the pump's name and the serial number 7 from the registry with "#".
    ASSERT_EQ(m_fake->Calls().front(), R"(Identify("Acme#7", 0))");

    CComBSTR method;
    EXPECT_EQ(object->RetrieveMethod(&method), S_OK);
    EXPECT_EQ(method.ToUtf8(), "<PumpMethod/>");
    EXPECT_EQ(object->SupplyMethodParameters(5), S_OK);
    CComBSTR parameters;
    EXPECT_EQ(object->PrintMethodParameters(3, 4, &parameters), S_OK);
    EXPECT_EQ(parameters.ToUtf8(), "Acme text");
    CComBSTR function;
    EXPECT_EQ(object->PrintFunction(6, 7, 8, &function), S_OK);
    EXPECT_EQ(function.ToUtf8(), "Acme text");

    CComPtr<IInstrumentData> data;
    ASSERT_EQ(object->QueryInterface(IidOf<IInstrumentData>(), reinterpret_cast<void**>(&data)),
              S_OK);
    LONG count = 0;
    _InstrChannelInfo* channels = nullptr;
    EXPECT_EQ(data->GetChannels(nullptr, &count, &channels), S_OK);
    ASSERT_EQ(count, 1);
    ASSERT_NE(channels, nullptr);
    // The first and the last of the 14 words are enough to show that the channel arrived whole and
    // in order.
    EXPECT_EQ(channels[0].words[0], 1u);
    EXPECT_EQ(channels[0].words[13], 14u);
    // The array belongs to the caller once GetChannels has returned it.
    CoTaskMemFree(channels);
    EXPECT_EQ(data->SpecifyChannels(9, 10), S_OK);
    EXPECT_EQ(data->SetDataFormat(static_cast<_InstrDataFormat>(1)), S_OK);
    VARIANT value;
    // GetData receives this VARIANT by pointer, so it must hold a valid empty value and not stack
    // contents.
    VariantInit(&value);
    // Starts as true, so the false expected below must have been written by the call.
    bool more = true;
    EXPECT_EQ(data->GetData(0, &value, &more), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_FALSE(more);
    VariantClear(&value);
    // A channel past the pump's reaches no server.
    EXPECT_EQ(data->GetData(1, &value, &more), S_OK);

    const Strings calls = m_fake->Calls();
    // Compares the calls made since the count was taken, in order and with their arguments, so an
    // extra, missing or swapped call fails the test. Each operation uses different numbers, which
    // shows up mixed arguments.
    EXPECT_EQ(Strings(calls.begin() + static_cast<ptrdiff_t>(before), calls.end()),
              (Strings{"RetrieveMethod(out)", "SupplyMethodParameters(5)",
                       "PrintMethodParameters(3, 4, out)", "PrintFunction(6, 7, 8, out)",
                       R"(GetChannels("<PumpMethod><Flow>1.5</Flow></PumpMethod>", out, out))",
                       "SpecifyChannels(9, 10)", "SetDataFormat(1)", "GetData(0, out, out)"}));
}

}  // namespace
}  // namespace tolk::testing
