// EditMruListDlg: the modal dialog in which the user edits a name list as
// text, one name per line (Enter is OK, Ctrl+Enter a new line). Given a
// list, OK checks that the text holds no more names than the list keeps:
// too many give a message box (common string 136 with the list's maximum)
// and the dialog stays open.
//
// Texts given and taken have "\r\n" line breaks. GUI thread only.
#pragma once

#include <QDialog>
#include <string>

class DialogTextEdit;
class RegistryList;

class EditMruListDlg : public QDialog {
    Q_OBJECT

public:
    // Without a list: no count check.
    explicit EditMruListDlg(QWidget* parent = nullptr);
    // With the list whose limit OK checks (not owned; the text is not used:
    // Setup gives the text).
    EditMruListDlg(RegistryList* list, const std::string& text, QWidget* parent = nullptr);

    // The text to edit.
    void Setup(const std::string& text);
    // The edited text once the dialog ended with OK.
    std::string GetResult() const { return m_strText; }
    void SetTitle(const std::string& title);

    DialogTextEdit* Edit() const { return m_edit; }

public slots:
    void accept() override;

private:
    RegistryList* m_pList = nullptr;
    std::string m_strText;
    DialogTextEdit* m_edit;
};
