// ChildSheet: a property sheet that lives as a child widget inside a dialog
// instead of as a dialog of its own: a tab widget of pages that takes the
// place of a placeholder widget of its host dialog (Create) and refuses to
// run modally (DoModal).
//
// Keyboard: Tab and Shift+Tab move between the controls of the active page
// and stay there (Ctrl+Tab changes pages); arrow keys stay with the page's
// controls; Enter and Escape are left to the host dialog. With the
// swallow-default-button flag, no page button takes the dialog's default:
// page buttons never become the default, so Enter presses the dialog's own.
// Commands reach the active page first (OnCommand).
//
// The sheet and its pages live on the GUI thread; the pages are owned by the
// sheet once added.
#pragma once

#include <QTabWidget>

class QPushButton;

class ChildSheet : public QTabWidget {
    Q_OBJECT

public:
    // A sheet without parent; `initialPage` is selected once it has pages.
    explicit ChildSheet(bool swallowDefaultButton, int initialPage = 0);
    ~ChildSheet() override;

    // Appends a page under its caption.
    void AddPage(QWidget* page, const QString& caption);
    QWidget* GetActivePage() const { return currentWidget(); }
    bool SwallowsDefaultButton() const { return m_bSwallowDefaultButton; }

    // Takes the place of `placeholder` in its parent (its place in the
    // parent's layout, or its geometry) and shows itself; the placeholder is
    // hidden. False, and nothing made, without a placeholder with a parent.
    bool Create(QWidget* placeholder);
    // Shows "This class should not be invoked as a modal dialog." and
    // returns QDialog::Rejected.
    int DoModal();
    // Offers the command to the active page first; true when it was handled.
    virtual bool OnCommand(unsigned int commandId);

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Page buttons never take the dialog's default button, also those a page
    // creates later.
    void KeepDefaultButton(QWidget* page);
    static void TakeDefaultFrom(QPushButton* button);

    bool m_bSwallowDefaultButton;
    int m_nInitialPage;
};
