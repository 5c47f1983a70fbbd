// CSystemControls: the registry-described fields of the method editor
// dialog (SystemControl.h), the dialog's controls kSystemFields, shown in the
// dialog's system controls area above the pages. An "Edit" field is a line
// edit, a "Choice" field a drop-down list of its shown items; a prompt
// stands right-aligned left of the field (2 pixels apart), the units 8
// pixels right of it, as wide and high as the field.
//
// The fields tell the dialog of every change (SystemFieldChanged) and of an
// edit losing the focus (SystemFieldLeft); values set by the editor itself
// (a start value, a rewritten check) are no change. The windows are the
// dialog's children: made once by CreateControls, kept over a new Load.
// GUI thread only.
#pragma once

#include <QObject>
#include <array>

#include "TolkEditMgr/MethodEditorHooks.h"
#include "TolkEditMgr/SystemControl.h"

class MethodEditorDialog;
class QComboBox;
class QLineEdit;
class QWidget;

class CSystemControls final : public QObject, public EditorSystemControls {
public:
    explicit CSystemControls(MethodEditorDialog& dialog);
    ~CSystemControls() override;

    // EditorSystemControls
    void Load() override;
    int Header() const override { return m_header; }
    void CreateControls() override;
    void ShowControls(bool show) override;
    FieldKind KindOf(unsigned int id) const override;
    std::string FieldName(int index) const override;
    std::string FieldValue(int index) const override;
    void TakeStartValue(int index, const std::optional<std::string>& text) override;
    void RecordChange(unsigned int id) override;
    bool ValidateControl(unsigned int id, std::string& message) override;

    void LoadHeader();
    void LoadControl(int index);
    void ShowControl(int index, bool show);
    // The field of a control of kSystemFields, or of index 0 to 3, while it has
    // a field window; null otherwise.
    const SystemControl* FindControl(unsigned int id) const;
    const SystemControl* GetControl(int index) const;
    // The field window of index 0 to 3 (null when it has none).
    QWidget* FieldWindow(int index) const;
    void UpdateVisibility();
    // The shown items, or the stored items, of a field.
    std::vector<std::string> GetChoices(int index) const;
    std::vector<std::string> GetXmlChoices(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Field {
        SystemControl description;
        QWidget* field = nullptr;
        QWidget* prompt = nullptr;
        QWidget* units = nullptr;
    };

    void CreateField(int index);
    QLineEdit* Edit(int index) const;
    QComboBox* Choice(int index) const;

    MethodEditorDialog& m_dialog;
    std::array<Field, kSystemControlCount> m_fields;
    int m_header = 0;
    std::string m_systemType;
};
