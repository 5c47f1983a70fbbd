// The fixture of the pump-system object tests: the log, a connection table
// and the suite's data files of the test's own, the registry configuration
// "Vordel_1" filled slot by slot (FillSlot), the fake network-registration
// component, and systems whose adapters are FakeModules (proxied for the
// generic pumps), one per slot, journalled as "slot<index>".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/com/CComBSTR.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/tests/InstrumentFixture.h"
#include "TolkInstr/system/ZolanSystem.h"
#include "TolkInstr/tests/FakeModule.h"
#include "TolkInstr/tests/ModuleFixture.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/ZolanMethod.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/testsupport/SystemSlots.h"

namespace tolk::testing {

class SystemObjectTest : public InstrumentFixture {
protected:
    using Kind = CZolanSystem::ModuleKind;
    struct Made {
        Kind kind;
        int slot;
        std::string name;
        bool operator==(const Made&) const = default;
    };

    void SetUp() override {
        InstrumentFixture::SetUp();
        CreateRegistryKey(kInstrumentsRegistryKey);
        ASSERT_TRUE(ProvideInstalledData());
        m_registrationCookie = FakeNetworkRegistration::Install(m_registrations);
    }
    void TearDown() override {
        CoRevokeClassObject(m_registrationCookie);
        InstrumentFixture::TearDown();
    }

    // A system of "Vordel_1" made of FakeModules.
    std::unique_ptr<CZolanSystem> FakeSystem() {
        return std::make_unique<CZolanSystem>(
            "Vordel_1", [this](CZolanSystem& system, Kind kind, int slot, const std::string& name) {
                auto module = std::make_unique<FakeModule>(&system, slot, kind == Kind::Generic,
                                                           m_journal, Format("slot%d", slot));
                m_made.push_back({kind, slot, name});
                m_fakes[slot] = module.get();
                return module;
            });
    }
    static bool Identify(CZolanSystem& system, int options = 0) {
        CComBSTR name("Vordel_1");
        return system.Identify(name, options);
    }
    // The journal entries that begin with `prefix`.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> calls;
        for (const std::string& call : m_journal)
            if (call.rfind(prefix, 0) == 0) calls.push_back(call);
        return calls;
    }
    // The default method of "Vordel_1" as `edit` leaves it, with a section
    // holding a pump's own (empty) method for each generic pump slot (1 to
    // 4) in `genericSlots`.
    static std::string MethodText(const std::function<void(ZolanMethod&)>& edit = {},
                                  const std::vector<int>& genericSlots = {}) {
        ZolanMethod method("Vordel_1", nullptr);
        EXPECT_TRUE(method.Initialize(CComBSTR("")));
        if (edit) edit(method);
        CComBSTR xml;
        EXPECT_TRUE(method.GenerateXML(&xml));
        std::string text = xml.ToUtf8();
        const size_t rootEnd = text.rfind("</");
        for (int slot : genericSlots)
            text.insert(rootEnd,
                        Format("<GenericPump-%d><AcmeMethod/></GenericPump-%d>", slot, slot));
        return text;
    }
    static bool Setup(CZolanSystem& system, const std::string& text,
                      bool atInitialConditions = true) {
        CComBSTR xml(text);
        return system.SetupMethod(xml, atInitialConditions, false, 7);
    }
    static void SetSerial(const std::string& module, const std::string& serial) {
        PutRegistry(ZolanModuleKey(module), "SN", RegistryValue::FromString(serial));
    }

    Journal m_journal;
    std::vector<Made> m_made;
    std::map<int, FakeModule*> m_fakes;
    std::shared_ptr<Journal> m_registrations = std::make_shared<Journal>();

private:
    DWORD m_registrationCookie = 0;
};

}  // namespace tolk::testing
