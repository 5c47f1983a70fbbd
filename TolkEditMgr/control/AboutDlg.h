// CAboutDlg: the about box of the method editor (dialog 1, "About Tolkware
// Component Software"): the text "Tolkware Component Software", the static
// 458 and OK. The control's AboutBox shows it plain (458 reads "Version");
// the editor dialog's system menu shows it with the product's version text
// (string 57353) in 458.
#pragma once

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
public:
    enum : unsigned int { kDialog = 1, kVersion = 458 };
    static constexpr unsigned int kVersionString = 57353;

    explicit CAboutDlg(bool showVersionText, QWidget* parent = nullptr);

    QLabel* Version() const { return m_version; }

private:
    QLabel* m_version = nullptr;
};
