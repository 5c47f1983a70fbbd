// A method document in the test's own home with a Pexin module and a
// Fennick pump in slot 3 (module "Fennick-3"), for the conversions of the
// drivers' transmitted methods, on a test fixture of the caller's choice.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

#include "Lusk/MethodEventRows.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanMethod.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/testsupport/SystemSlots.h"

namespace lusk::testing {

template <class Fixture>
class MethodBench : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        SetInstrumentModelID("Zolan");
        CreateRegistryKey(kInstrumentsRegistryKey);
        ASSERT_TRUE(ProvideInstalledData());
        tolk::testing::FillSlot("Vordel3", "Fennick_3");
        m_method = std::make_unique<ZolanMethod>("Vordel_1", nullptr);
        ASSERT_TRUE(m_method->Initialize(CComBSTR("")));
        m_method->AddModule("Pexin", "tPexin");
        m_pexin = m_method->GetPexinModule(true);
        m_fennick = m_method->GetFennickModule(2, false);
        ASSERT_NE(m_pexin, nullptr);
        ASSERT_NE(m_fennick, nullptr);
    }

    // A row of an event table as the method editor saves it: every cell as
    // text, numbers with '.'.
    struct TextRow {
        const char* time;
        const char* event;
        const char* parameter1;
        const char* parameter2;
    };
    static void PutEvents(ZolanEvents& events, std::initializer_list<TextRow> rows) {
        events.RemoveAll(nullptr);
        int row = 0;
        for (const TextRow& text : rows) {
            ASSERT_TRUE(events.AppendRow(false, nullptr));
            WriteCell(events.Time, row, static_cast<float>(std::atof(text.time)));
            events.Event[row] = text.event;
            events.Parameter1[row] = text.parameter1;
            WriteCell(events.Parameter2, row, static_cast<float>(std::atof(text.parameter2)));
            ++row;
        }
    }

    std::unique_ptr<ZolanMethod> m_method;
    PexinParameters* m_pexin = nullptr;
    FennickParameters* m_fennick = nullptr;
};

using MethodTest = MethodBench<tolk::testing::TolkTest>;

}  // namespace lusk::testing
