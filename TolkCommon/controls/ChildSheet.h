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
// Activation: while the sheet is visible, the page it shows is told
// (EditorPage::OnSetActive) once each time it becomes the shown one; before
// the user's click, wheel or key on the tabs, or Ctrl+Tab, shows another
// page, the shown page is asked (EditorPage::OnKillActive) and a refusal
// keeps it. A page removed from the sheet is no longer asked, and removing
// the shown page activates no other (the sheet is being taken down).
//
// The sheet and its pages live on the GUI thread; the pages are owned by the
// sheet once added.
#pragma once

#include <QPointer>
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
    // Shows page `index` as the user's choice would: false, and the shown
    // page kept, when that page refuses to be left.
    bool SetActivePage(int index);

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Tells the shown page that it is active, once per showing.
    void ActivateCurrentPage();
    // Whether the active page lets the sheet show another.
    bool LeaveActivePage();
    // Whether an event on the tab bar may show another page.
    bool MayChangeTab(QEvent* event) const;

    // Page buttons never take the dialog's default button, also those a page
    // creates later.
    void KeepDefaultButton(QWidget* page);
    static void TakeDefaultFrom(QPushButton* button);

    bool m_bSwallowDefaultButton;
    int m_nInitialPage;
    QPointer<QWidget> m_activePage;
};
