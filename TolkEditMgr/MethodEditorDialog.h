// MethodEditorDialog: the modeless window in which the user edits one
// method. A column of module buttons (510-516, one per present slot, auto
// radio buttons with hover), the title label (411) with the caption of the
// module shown, the run-time field (383, the method's RunTime), the sheet
// of the module's pages in the place of the placeholder (253) or the
// generic pump page, the system controls (517-520, from the hooks), and
// OK (1), Cancel (2), Config (483) and Modify (484). The system menu is a
// menu of the dialog's own, filled each time it opens: "Configuration..."
// (command 420) and what the system-menu hook adds.
//
// What the dialog does is its MethodEditorModel; the window implements the
// model's view. The dialog is a top-level window; its owner window (the
// control's widget, or none) is its transient parent and stays disabled
// while the dialog is open (OK and Cancel enable it first). When the edit
// ends the window is hidden and the owner interface is told; the object
// stays readable (IsModified, GetMethodXml) until its owner deletes it.
//
// The run-time field is checked when it loses the focus, in a queued call
// after the focus moved; a press on Cancel clears the check-on-leaving flag
// before that call runs, so cancelling never explains a bad entry first. A
// press that ends outside Cancel sets the flag again.
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkEditMgr/MethodEditorHooks.h"
#include "TolkEditMgr/MethodEditorModel.h"
#include "TolkEditMgr/SystemControl.h"

class ChildSheet;
class CustomIconButton;
class EditorPage;
class Label;
class QLineEdit;
class QMenu;
class QPushButton;
class ZolanMethod;

class MethodEditorDialog : public QDialog, private MethodEditorView {
    Q_OBJECT

public:
    // Control identifiers of the dialog (template 201).
    enum : unsigned int {
        kOk = 1,
        kCancel = 2,
        kPlaceholder = 253,
        kRunTime = 383,
        kTitle = 411,
        kConfig = 483,
        kModify = 484,
    };
    // The module buttons, by button position (EditorSlots.h).
    static constexpr std::array<unsigned int, kButtonPositionCount> kModuleButtons{
        510, 511, 512, 513, 514, 515, 516};
    // The fields of the system controls, by field index (CSystemControls).
    static constexpr std::array<unsigned int, kSystemControlCount> kSystemFields{517, 518, 519,
                                                                                 520};
    static constexpr unsigned int kModuleButtonBitmap = 233;
    static constexpr int kButtonImageSize = 50;
    static constexpr int kConfigurationCommand = 420;

    // Builds and shows the dialog for the method `method` (not owned, kept
    // by the caller while the dialog lives). `owner` hears of the end (may
    // be null); `ownerWindow` (may be null) is disabled while the dialog is
    // open. Throws std::runtime_error with "The Method Editor failed to
    // create the Property Sheet." when a sheet cannot be made.
    MethodEditorDialog(const std::string& methodName, ZolanMethod& method, int cookie,
                       int clientOptions, MethodEditorOwner* owner, QWidget* ownerWindow);
    ~MethodEditorDialog() override;

    MethodEditorModel& Model() { return *m_model; }
    ZolanMethod& GetMethod() { return m_model->Method(); }
    int Cookie() const { return m_cookie; }
    int ClientOptions() const { return m_model->ClientOptions(); }
    int Profile() const { return m_model->Profile(); }
    // "Vordel_<profile + 1>", the system the slots show.
    std::string SystemConfiguration() const { return m_model->SystemConfiguration(); }
    bool CheckOnLeaving() const { return m_model->CheckOnLeaving(); }
    void SetModified(int modified) { m_model->SetModified(modified); }
    int IsModified() const { return m_model->IsModified(); }
    bool Validate() { return m_model->Validate(); }
    bool SelectSlot(int slot) { return m_model->SelectSlot(slot); }
    std::string GetMethodXml() { return m_model->GetMethodXml(); }
    Label& TitleLabel() { return *m_title; }
    // The dialog's own push button OK, Cancel, Config or Modify (null for
    // another identifier). The pages' controls number apart from the
    // dialog's (the Tamber mobile-phase page's sparge boxes are 483-486), so
    // the dialog never looks its buttons up among its descendants.
    QPushButton* Button(unsigned int id) const;
    EditorSystemControls* SystemControls() override { return m_systemControls.get(); }
    // The pages of a slot while they exist, in the order they were made.
    std::vector<EditorPage*> PagesOf(int slot) const;
    ChildSheet* Sheet() const { return m_sheet; }
    // The area above the pages where the system controls stand; its height
    // is what they reserve (0 until set).
    QWidget* SystemControlsArea() const { return m_systemArea; }
    void SetSystemControlsHeight(int pixels);
    // The system menu, filled for showing.
    QMenu& SystemMenu();
    // A command of the system menu: 420 opens the configuration dialog,
    // any other goes to the system-menu hook.
    void OnSysCommand(int command);

    MethodEditorOwner* Owner() const { return m_owner; }
    // The generic pump page while it exists.
    GenericPumpPage* GenericPage() const { return m_genericPage.get(); }
    // The Launch program that Modify runs; the editor settings set it.
    const std::string& LaunchProgram() const { return m_launchProgram; }
    void SetLaunchProgram(const std::string& program) { m_launchProgram = program; }
    // The profile items of the system menu as it was last filled, by
    // profile index (empty where it had none).
    std::array<std::string, 4>& ProfileItemTexts() { return m_profileItemTexts; }

    // What the system controls (517-520) report: a change of an edit's
    // text or of a choice, and an edit that lost the focus.
    void SystemFieldChanged(unsigned int id);
    void SystemFieldLeft(unsigned int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void accept() override;

private:
    void BuildWindow();
    // A command of a control; an error of the editor (a sheet that cannot
    // be made) is shown in a box.
    void OnCommand(unsigned int id);
    void RunCommand(unsigned int id);
    static void Report(const std::function<void()>& handler);
    void CheckSystemField(unsigned int id);
    void FillSystemMenu();

    // MethodEditorView
    bool HasWindow() const override;
    void ExchangeRunTime(bool save, float& runTime) override;
    void CheckRunTimeField() override;
    void CheckButton(int slot) override;
    void EnablePumpButtons(bool enable) override;
    void ShowSlotButtons(const EditorSlots& records) override;
    int ActivePage() const override;
    void RemoveSheet() override;
    void DeletePages(int slot) override;
    void ShowPages(int slot, int kind, int activePage) override;
    bool CompletePages(int slot) override;
    GenericPumpPage* GetGenericPumpPage(bool create) override;
    void DeleteGenericPumpPage() override;
    void ShowCaption(const std::string& caption) override;
    void EnableOwner(bool enable) override;
    void EndEdit(bool ok) override;
    bool RunSystemConfiguration(int clientOptions, int pumpCount) override;
    void ApplySettings() override;
    void ReconcileMethod() override;

    int m_cookie;
    MethodEditorOwner* m_owner;
    QPointer<QWidget> m_ownerWindow;
    tolk::WidgetControls m_controls{this};
    Label* m_title = nullptr;
    QLineEdit* m_runTime = nullptr;
    QWidget* m_placeholder = nullptr;
    QWidget* m_pageArea = nullptr;
    QWidget* m_systemArea = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_config = nullptr;
    QPushButton* m_modify = nullptr;
    QMenu* m_systemMenu = nullptr;
    std::array<CustomIconButton*, kButtonPositionCount> m_buttons{};
    ChildSheet* m_sheet = nullptr;
    std::array<std::vector<std::unique_ptr<EditorPage>>, kButtonPositionCount> m_pages;
    std::unique_ptr<GenericPumpPage> m_genericPage;
    std::unique_ptr<EditorSystemControls> m_systemControls;
    std::string m_launchProgram;
    std::array<std::string, 4> m_profileItemTexts;
    // Last: it reaches the window through the members above.
    std::unique_ptr<MethodEditorModel> m_model;
};
