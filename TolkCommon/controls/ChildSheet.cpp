#include "TolkCommon/controls/ChildSheet.h"

#include <QApplication>
#include <QChildEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>

#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/EditorPage.h"

namespace {

// The widgets of `page` that Tab visits, in the window's focus order; a
// widget that hands its focus on (a combo box to its edit) counts as the
// one that gets it.
QList<QWidget*> TabChain(QWidget* page) {
    QList<QWidget*> chain;
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w) || !w->isVisibleTo(page) || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus)) {
            continue;
        }
        QWidget* target = w;
        while (target->focusProxy()) target = target->focusProxy();
        if (!chain.contains(target)) chain.append(target);
    }
    return chain;
}

}  // namespace

ChildSheet::ChildSheet(bool swallowDefaultButton, int initialPage)
    : m_bSwallowDefaultButton(swallowDefaultButton), m_nInitialPage(initialPage) {
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        KeepDefaultButton(widget(index));
        ActivateCurrentPage();
    });
    tabBar()->installEventFilter(this);
}

ChildSheet::~ChildSheet() {
    // The pages go with the tab widget after this: no activation then.
    disconnect(this, &QTabWidget::currentChanged, this, nullptr);
}

void ChildSheet::AddPage(QWidget* page, const QString& caption) {
    addTab(page, caption);
    KeepDefaultButton(page);
    if (count() == m_nInitialPage + 1) setCurrentIndex(m_nInitialPage);
}

bool ChildSheet::Create(QWidget* placeholder) {
    if (!placeholder || !placeholder->parentWidget()) return false;
    QWidget* host = placeholder->parentWidget();
    setParent(host);
    QLayoutItem* replaced =
        host->layout() ? host->layout()->replaceWidget(placeholder, this) : nullptr;
    if (replaced) {
        delete replaced;
    } else {
        setGeometry(placeholder->geometry());
    }
    placeholder->hide();
    show();
    return true;
}

int ChildSheet::DoModal() {
    tolk::ShowMessageBox("This class should not be invoked as a modal dialog.", "",
                         tolk::MessageBoxIcon::Default);
    return QDialog::Rejected;
}

bool ChildSheet::OnCommand(unsigned int commandId) {
    auto* page = qobject_cast<EditorPage*>(currentWidget());
    return page && page->OnCommand(commandId);
}

bool ChildSheet::SetActivePage(int index) {
    if (index < 0 || index >= count()) return false;
    if (index == currentIndex()) return true;
    if (!LeaveActivePage()) return false;
    setCurrentIndex(index);
    return true;
}

void ChildSheet::ActivateCurrentPage() {
    QWidget* page = currentWidget();
    if (!isVisible() || !page || page == m_activePage) return;
    // The shown page was removed: the sheet is being taken down (the
    // pointer stays, so that the next removal activates nothing either).
    if (m_activePage && indexOf(m_activePage) < 0) return;
    m_activePage = page;
    if (auto* editorPage = qobject_cast<EditorPage*>(page)) editorPage->OnSetActive();
}

bool ChildSheet::LeaveActivePage() {
    auto* page = qobject_cast<EditorPage*>(m_activePage.data());
    return !page || indexOf(page) < 0 || page->OnKillActive();
}

bool ChildSheet::MayChangeTab(QEvent* event) const {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int tab = tabBar()->tabAt(mouse->position().toPoint());
            return mouse->button() == Qt::LeftButton && tab >= 0 && tab != currentIndex();
        }
        case QEvent::Wheel:
            return count() > 1;
        case QEvent::KeyPress:
            switch (static_cast<QKeyEvent*>(event)->key()) {
                case Qt::Key_Left:
                case Qt::Key_Right:
                case Qt::Key_Up:
                case Qt::Key_Down:
                case Qt::Key_Home:
                case Qt::Key_End:
                    return count() > 1;
                default:
                    return false;
            }
        default:
            return false;
    }
}

void ChildSheet::showEvent(QShowEvent* event) {
    QTabWidget::showEvent(event);
    ActivateCurrentPage();
}

void ChildSheet::keyPressEvent(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    const bool changesPage = control && (key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                                         key == Qt::Key_PageUp || key == Qt::Key_PageDown);
    if (changesPage && count() > 1 && !LeaveActivePage()) {
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}

bool ChildSheet::focusNextPrevChild(bool next) {
    QWidget* page = currentWidget();
    QWidget* focus = QApplication::focusWidget();
    if (!page || !focus || !page->isAncestorOf(focus)) return QTabWidget::focusNextPrevChild(next);
    QList<QWidget*> chain = TabChain(page);
    if (chain.isEmpty()) return true;
    qsizetype at = chain.indexOf(focus);
    qsizetype size = chain.size();
    qsizetype to = at < 0 ? 0 : (at + (next ? 1 : size - 1)) % size;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ChildSheet::KeepDefaultButton(QWidget* page) {
    if (!page || !m_bSwallowDefaultButton) return;
    // Installing a filter twice keeps one.
    page->installEventFilter(this);
    for (QWidget* child : page->findChildren<QWidget*>()) child->installEventFilter(this);
    for (QPushButton* button : page->findChildren<QPushButton*>()) TakeDefaultFrom(button);
}

void ChildSheet::TakeDefaultFrom(QPushButton* button) {
    button->setAutoDefault(false);
    button->setDefault(false);
}

// Buttons a page creates after it was added: a new widget below a page is
// watched in turn (its own children may be buttons), and a button gives up
// the default once it is polished, which is when it is fully made and
// before it is shown.
bool ChildSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabBar() && MayChangeTab(event) && !LeaveActivePage()) return true;
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) {
            child->installEventFilter(this);
            if (auto* button = qobject_cast<QPushButton*>(child)) TakeDefaultFrom(button);
        }
    }
    return QTabWidget::eventFilter(watched, event);
}
