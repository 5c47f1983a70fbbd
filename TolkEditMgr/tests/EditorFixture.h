// The fixture of the method editor dialog's tests: a test home with the
// installed data, a system configuration "Vordel_1" filled slot by slot,
// message boxes collected instead of shown, and the editor hooks put back
// after each test.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/com/CComBSTR.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/RegistryValues.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkEditMgr/EditorSlots.h"
#include "TolkEditMgr/MethodEditorHooks.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/ZolanMethod.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/testsupport/SystemSlots.h"

namespace editor_testing {

using tolk::testing::FillSlot;
using tolk::testing::PutRegistry;

// The key of the system type "Prep", whose settings override the editor's.
inline const std::string kPrepTypeKey = std::string(kEditorSystemKey) + "\\Types\\Prep";

inline const std::string kCfg = kZolanConfigurationsKey;

inline std::string InstrumentKey(const std::string& name) {
    return std::string(kInstrumentsRegistryKey) + "\\" + name;
}

struct ShownBox {
    std::string text;
    std::string title;
};

class EditorFixture : public tolk::testing::QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        m_savedHooks = EditorHooks();
        SetInstrumentModelID("Zolan");
        CreateRegistryKey(kInstrumentsRegistryKey);
        ASSERT_TRUE(ProvideInstalledData());
        m_previousBoxHook = tolk::SetMessageBoxHook([this](tolk::MessageBoxRequest& box) {
            boxes.push_back({box.text, box.title});
        });
    }
    void TearDown() override {
        tolk::SetMessageBoxHook(m_previousBoxHook);
        EditorHooks() = m_savedHooks;
        QtWidgetTest::TearDown();
    }

    // A generic pump type whose `Tolk` bits show it in the slots of `bits`.
    static void PutGenericType(const std::string& type, uint32_t bits,
                               const std::string& systemType = {}) {
        PutRegistry(InstrumentKey(type), "Tolk", tolk::RegistryValue::FromDword(bits));
        if (!systemType.empty()) {
            PutRegistry(InstrumentKey(type), "SystemType",
                        tolk::RegistryValue::FromString(systemType));
        }
    }
    static void PutDword(const std::string& key, const std::string& name, uint32_t value) {
        PutRegistry(key, name, tolk::RegistryValue::FromDword(value));
    }
    static void PutText(const std::string& key, const std::string& name, const std::string& value) {
        PutRegistry(key, name, tolk::RegistryValue::FromString(value));
    }
    // Describes system control `number` (1 to 4) of the system type `type`
    // with its registry texts.
    static void DescribeSystemControl(
        const std::string& type, int number,
        const std::vector<std::pair<std::string, std::string>>& texts) {
        const std::string key = std::string(kEditorSystemKey) + "\\Types\\" + type + "\\Control" +
                                std::to_string(number);
        for (const auto& [name, text] : texts) PutText(key, name, text);
    }
    static std::optional<tolk::RegistryValue> StoredValue(const std::string& key,
                                                          const std::string& name) {
        tolk::RegistryKey opened;
        if (tolk::RegistryKey::Open(key, opened) != tolk::RegistryStatus::Ok) return std::nullopt;
        tolk::RegistryValue value;
        if (opened.QueryValue(name, value) != tolk::RegistryStatus::Ok) return std::nullopt;
        return value;
    }
    static std::optional<std::string> StoredText(const std::string& key, const std::string& name) {
        auto value = StoredValue(key, name);
        if (!value) return std::nullopt;
        return value->Text();
    }

    // The method of "Vordel_1" as it stands in the registry, loaded from
    // the default method.
    static std::unique_ptr<ZolanMethod> MakeMethod() {
        auto method = std::make_unique<ZolanMethod>("Vordel_1", nullptr);
        CComBSTR empty("");
        method->Initialize(empty);
        return method;
    }

    bool Shown(const std::string& text, const std::string& title) const {
        for (const ShownBox& box : boxes) {
            if (box.text == text && box.title == title) return true;
        }
        return false;
    }

    std::vector<ShownBox> boxes;

private:
    MethodEditorHooks m_savedHooks;
    tolk::MessageBoxHook m_previousBoxHook;
};

}  // namespace editor_testing
