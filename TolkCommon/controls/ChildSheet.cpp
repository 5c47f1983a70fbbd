#include "TolkCommon/controls/ChildSheet.h"

#include <QApplication>
#include <QChildEvent>
#include <QDialog>
#include <QLayout>
#include <QPushButton>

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
    connect(this, &QTabWidget::currentChanged, this,
            [this](int index) { KeepDefaultButton(widget(index)); });
}

ChildSheet::~ChildSheet() = default;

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
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) {
            child->installEventFilter(this);
            if (auto* button = qobject_cast<QPushButton*>(child)) TakeDefaultFrom(button);
        }
    }
    return QTabWidget::eventFilter(watched, event);
}
