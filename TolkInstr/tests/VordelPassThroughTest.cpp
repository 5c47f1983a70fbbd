// The pump-system object's pass-through and data-channel operations before
// a system exists: a generic pump in the first slot, served by the fake
// generic-pump server in process, is not reached.
#include "Platform/com/ClassRegistration.h"
#include "Simulators/genericpump/FakeGenericPump.h"
#include "TolkInstr/tests/VordelInstrFixture.h"

namespace tolk::testing {
namespace {

using Strings = std::vector<std::string>;

constexpr CLSID CLSID_AcmePump = {0x3A1F0C52, 0x7E11, 0x4C0B, {0x9D, 0, 0, 0, 0, 0, 0, 0x11}};
constexpr CLSID CLSID_AcmeEditor = {0x3A1F0C52, 0x7E11, 0x4C0B, {0x9D, 0, 0, 0, 0, 0, 0, 0x12}};
constexpr const char* kAcmeKey = "Software\\Halvor\\Instruments\\Acme";

class VordelPassThroughTest : public VordelInstrTest {
protected:
    void SetUp() override {
        VordelInstrTest::SetUp();
        PutRegistry(ZolanModuleKey("Vordel_1") + "\\Vordel1", "",
                    RegistryValue::FromString("Acme_1"));
        PutRegistry(kAcmeKey, "ProxyCLSID",
                    RegistryValue::FromString(GuidToString(CLSID_AcmePump)));
        ClassRegistration editor;
        editor.clsid = CLSID_AcmeEditor;
        editor.progId = "Maker.PumpEditMgrCtrl.1";
        ASSERT_EQ(RegisterClassServer(editor), S_OK);
        PutRegistry(kAcmeKey, "EditorActiveX",
                    RegistryValue::FromString(GuidToString(CLSID_AcmeEditor)));
        sim::GenericPumpScript script;
        std::string error;
        ASSERT_TRUE(sim::ParseGenericPumpScript("method <PumpMethod/>\n", script, error)) << error;
        m_fake = std::make_unique<sim::FakeGenericPumpRegistration>(CLSID_AcmePump, script);
        ASSERT_EQ(m_fake->Result(), S_OK);
    }
    void TearDown() override {
        m_fake.reset();
        VordelInstrTest::TearDown();
    }
    std::unique_ptr<sim::FakeGenericPumpRegistration> m_fake;
};

TEST_F(VordelPassThroughTest, BeforeIdentifyOnlyThePointersAreChecked) {
    CComPtr<IInstrument> object = Create();
    CComPtr<IInstrumentData> data;
    ASSERT_EQ(object->QueryInterface(IidOf<IInstrumentData>(), reinterpret_cast<void**>(&data)),
              S_OK);
    LONG count = -1;
    _InstrChannelInfo* channels = reinterpret_cast<_InstrChannelInfo*>(&count);
    EXPECT_EQ(data->GetChannels(nullptr, &count, &channels), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(channels, nullptr);
    bool more = true;
    EXPECT_EQ(data->GetData(0, nullptr, &more), S_OK);
    EXPECT_FALSE(more) << "set before the data pointer is checked";
    EXPECT_EQ(data->GetData(0, nullptr, nullptr), S_OK);
    EXPECT_EQ(data->GetChannels(nullptr, nullptr, &channels), S_OK);
    EXPECT_EQ(LogCount("oVordel:GetData failed with hr=0x80004003"), 2u);
    EXPECT_TRUE(LogHas("oVordel:GetChannels failed with hr=0x80004003"));
    EXPECT_EQ(data->SpecifyChannels(1, 2), S_OK);
    EXPECT_EQ(data->SetDataFormat(static_cast<_InstrDataFormat>(1)), S_OK);
    CComBSTR method;
    EXPECT_EQ(object->RetrieveMethod(&method), S_OK);
    EXPECT_EQ(object->SupplyMethodParameters(5), S_OK);
    EXPECT_TRUE(m_fake->Calls().empty());
}

}  // namespace
}  // namespace tolk::testing
