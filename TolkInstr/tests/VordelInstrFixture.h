// The fixture of the pump-system COM object tests: the log, a connection
// table and the suite's data files of the test's own, an Ixtal pump model on
// loopback, and the registry configuration "Vordel_1" that names it in its
// first pump slot when the test asks for it (ConfigurePump).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BuildTreePaths.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/com/TaskMemory.h"
#include "Simulators/ethernet/IxtalPumpModel.h"
#include "TolkInstr/server/VordelInstr.h"
#include "TolkInstr/tests/ModuleFixture.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/testsupport/SystemSlots.h"

namespace tolk::testing {

// One status poll as the caller sees it.
struct Poll {
    HRESULT hr = E_FAIL;
    _InstrStatus state = INSTR_UNKNOWN;
    bool errors = false;
    bool nullXml = true;
    std::string xml;
};

class VordelInstrTest : public ModuleFixture<sim::IxtalPumpModel> {
protected:
    // The default status-detail file, as the local server writes it before
    // the first poll.
    void SetUp() override {
        ModuleFixture::SetUp();
        WriteFile(StatusFile(), DefaultStatusFile());
    }
    static std::string DefaultStatusFile() {
        return ReadFile(std::string(TOLK_INSTR_TEST_DATA_DIR) + "/DefaultStatusDetail.xml");
    }
    // Pump slot 1 of "Vordel_1" is the Ixtal pump "Drevin_1" with serial
    // number 1001, at the model's address.
    void ConfigurePump() { ConfigurePump("Vordel_1", "Vordel1", "Drevin_1", "1001"); }
    // Pump slot `slot` of `system` is the Ixtal pump `pump` with `serial`, at
    // `address` (the model's when empty).
    void ConfigurePump(const std::string& system, const std::string& slot, const std::string& pump,
                       const std::string& serial, const std::string& address = "") {
        PutRegistry(ZolanModuleKey(system) + "\\" + slot, "", RegistryValue::FromString(pump));
        PutRegistry(ZolanModuleKey(pump), "SN", RegistryValue::FromString(serial));
        PutRegistry(
            std::string(kInstrumentsRegistryKey) + "\\Drevin\\Configurations\\Drevin#" + serial,
            "URL", RegistryValue::FromString(address.empty() ? m_instrument.Address() : address));
    }
    static CComPtr<IInstrument> Create() {
        CComPtr<IInstrument> object;
        EXPECT_EQ(CVordelInstr::Create(IidOf<IInstrument>(), reinterpret_cast<void**>(&object)),
                  S_OK);
        return object;
    }
    static HRESULT Identify(IInstrument* object, LONG options = 0,
                            const std::string& name = "Vordel_1") {
        CComBSTR bstr(name);
        return object->Identify(bstr, options);
    }
    static HRESULT Setup(IInstrument* object, const std::string& method,
                         bool goToInitialConditions = false) {
        CComBSTR xml(method);
        return object->SetupMethod(xml, goToInitialConditions, false, 0);
    }
    static Poll PollOnce(IInstrument* object) {
        Poll poll;
        BSTR xml = nullptr;
        poll.hr = object->GetStatusDetail(&poll.state, &poll.errors, &xml);
        poll.nullXml = xml == nullptr;
        poll.xml = BstrToUtf8(xml);
        SysFreeString(xml);
        return poll;
    }
    static _InstrStatus StoredState(IInstrument* object, bool* errors = nullptr) {
        _InstrStatus state = INSTR_NOTFOUND;
        bool hasErrors = false;
        EXPECT_EQ(object->GetStatus(&state, &hasErrors), S_OK);
        if (errors) *errors = hasErrors;
        return state;
    }
    // The texts GetErrorInfo hands out (and frees).
    static std::vector<std::string> TakeErrors(IInstrument* object) {
        LONG count = -1;
        _InstrErrorInfo* entries = nullptr;
        EXPECT_EQ(object->GetErrorInfo(&count, &entries), S_OK);
        std::vector<std::string> texts;
        for (LONG i = 0; i < count; ++i) {
            texts.push_back(BstrToUtf8(entries[i].text));
            SysFreeString(entries[i].text);
        }
        if (count == 0) {
            EXPECT_EQ(entries, nullptr);
        }
        CoTaskMemFree(entries);
        return texts;
    }
    // The byte at `offset` of the shared status area, as another holder
    // sees it.
    static int AreaByte(size_t offset) {
        CSharedMemory block(8, "CVordelInstr_Vordel_1");
        uint8_t bytes[8] = {};
        block.Read(bytes, 8);
        return bytes[offset];
    }
    std::string StatusFile() const {
        return Home() + "/html/Zolan/Zolan-StatusDetail-~Current.xml";
    }
};

}  // namespace tolk::testing
