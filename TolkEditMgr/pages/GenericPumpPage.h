// CGenericPumpPage: the child of the method editor dialog in which the
// outside method editors of generic pumps are shown, one per pump slot
// (CHGeneric), in place of a sheet of pages. What it does is its
// GenericPumpModel; the widget makes the editors and keeps the shown one on
// its client rectangle, its top 40 pixels above the page, when the page
// changes size. Installed as the dialog's generic pump page hook.
// GUI thread only.
#pragma once

#include <QWidget>

#include "TolkEditMgr/MethodEditorHooks.h"
#include "TolkEditMgr/pages/GenericPumpModel.h"

class MethodEditorDialog;

class CGenericPumpPage final : public QWidget, public GenericPumpPage, private GenericPumpView {
public:
    // Template of the page.
    static constexpr unsigned int kTemplate = 254;

    CGenericPumpPage(MethodEditorDialog& dialog, int clientOptions);
    ~CGenericPumpPage() override;

    // GenericPumpPage
    QWidget* Window() override { return this; }
    void EditSlot(int slot, int profile, const std::string& methodName) override;
    bool SaveSlot(int slot, float runTime, EditorSystemControls* controls) override;
    void HideSlot(int slot) override;
    std::string GetFirstSlotXml() override;
    void Cancel() override;

    const GenericPumpModel& Model() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<OutsideEditor> CreateEditor(const std::string& classText) override;

    GenericPumpModel m_model;
};
