// The fixtures of the module pages' tests: the editor fixture's home, system
// "Vordel_1" and collected message boxes, a method loaded from the default
// method, and an owner and a window for the page models that stand in for
// the editor dialog and the page widget (the window's exchange only counts
// and can fail; the tests set the model's values themselves); for the tests
// through the widgets, pages shown offscreen with an owner of their own.
#pragma once

#include <QLineEdit>
#include <memory>
#include <string>

#include "Platform/com/Bstr.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkEditMgr/pages/PageModel.h"
#include "TolkEditMgr/tests/EditorFixture.h"
#include "TolkEditMgr/testsupport/StandalonePageOwner.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanMethod.h"

namespace editor_testing {

using FakePageOwner = StandalonePageOwner;

class FakePageWindow final : public PageWindow {
public:
    bool HasWindow() const override { return hasWindow; }
    bool UpdateData(bool save) override {
        ++(save ? reads : writes);
        return !failReads || !save;
    }
    void FocusControl(unsigned id) override { focused = id; }

    bool hasWindow = true;
    bool failReads = false;
    int reads = 0;
    int writes = 0;
    unsigned focused = 0;
};

class PageFixture : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        RemakeMethod();
    }
    // The method of the system as it stands now (after slots were filled).
    void RemakeMethod() {
        owner.reset();
        method = MakeMethod();
        owner = std::make_unique<FakePageOwner>(*method);
    }
    void TearDown() override {
        owner.reset();
        method.reset();
        EditorFixture::TearDown();
    }

    // A Pexin module in the method, with the system's Pexin configuration
    // "Pexin_1" (its pumps' keys as the tests put them).
    PexinParameters& AddPexin() {
        FillSlot("Pexin", "Pexin_1");
        method->AddModule("Pexin", "tPexin");
        return *method->GetPexinModule(true);
    }
    // Pump `letter` of "Pexin_1".
    static void PutPexinPump(char letter, int enable, const std::string& contributor) {
        const std::string key = kCfg + "\\Pexin_1\\" + letter;
        PutDword(key, "Enable", uint32_t(enable));
        PutText(key, "Contributor", contributor);
    }
    static void PutPressureLocale(const std::string& unit, const std::string& factor) {
        const std::string key = InstrumentKey("Locale\\Pressure");
        PutText(key, "", unit);
        PutText(key, "Factor", factor);
    }

    // The method as XML text.
    std::string Xml() { return tolk::BstrToUtf8(static_cast<BSTR>(*method)); }

    std::unique_ptr<ZolanMethod> method;
    std::unique_ptr<FakePageOwner> owner;
    FakePageWindow window;
};

// The fixture of the pages' tests through their widgets, offscreen.
class PageWidgetFixture : public PageFixture {
protected:
    // A page of type Page with an owner of its own over the test's method,
    // shown and activated.
    template <class Page>
    std::unique_ptr<Page> Show(int slot = 0) {
        auto pageOwner = std::make_unique<FakePageOwner>(*method);
        lastOwner = pageOwner.get();
        auto page = std::make_unique<Page>(std::move(pageOwner), nullptr, slot);
        ShowActive(page.get());
        page->OnSetActive();
        ProcessEvents();
        return page;
    }
    template <class Widget = QWidget>
    static Widget* Find(QWidget* page, unsigned id) {
        return qobject_cast<Widget*>(tolk::FindControl(page, id));
    }
    static void Enter(QWidget* page, unsigned id, const char* text) {
        auto* edit = Find<QLineEdit>(page, id);
        ASSERT_TRUE(edit);
        edit->setText(text);
    }

    FakePageOwner* lastOwner = nullptr;
};

}  // namespace editor_testing
