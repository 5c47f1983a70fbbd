/*
 * Builds the method editor window and serves as the view of its model. Clicks, menu picks and
 * field events arrive here and are passed to MethodEditorModel, which acts on the window through
 * the MethodEditorView methods in the second half. Commands run inside Report, which turns
 * exceptions into a message box. Pages are kept per slot in m_pages, while m_sheet only displays
 * those of one slot, so RemoveSheet has to take them out before the sheet goes. Optional parts are
 * reached through EditorHooks, and each hook is tested before it is called.
 */
#include "TolkEditMgr/MethodEditorDialog.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <stdexcept>

#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/ChildSheet.h"
#include "TolkCommon/controls/CustomIconButton.h"
#include "TolkCommon/controls/EditorPage.h"
#include "TolkCommon/controls/EditorStrings.h"
#include "TolkCommon/controls/Label.h"
#include "TolkCommon/controls/RadioHelpers.h"
#include "TolkCommon/xml/DataExchange.h"
#include "TolkCommon/xml/HalvorXmlDataExchange.h"
#include "TolkXML/ZolanMethod.h"

namespace {

constexpr unsigned int kSheetErrorString = 205;
constexpr QSize kPageAreaSize(560, 420);

QPushButton* MakeButton(const QString& text, unsigned int id, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    tolk::SetControlId(button, id);
    // Otherwise a focused button would become the default one, and Enter would press it instead of
    // OK.
    button->setAutoDefault(false);
    return button;
}

[[noreturn]] void ThrowSheetError() {
    throw std::runtime_error(tolk::LoadEditorString(kSheetErrorString));
}

}  // namespace

MethodEditorDialog::MethodEditorDialog(const std::string& methodName, ZolanMethod& method,
                                       int cookie, int clientOptions, MethodEditorOwner* owner,
                                       QWidget* ownerWindow)
    : QDialog(nullptr), m_cookie(cookie), m_owner(owner), m_ownerWindow(ownerWindow) {
    // Closing must not destroy the dialog: EndEdit hides it and then still passes it to the owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setModal(false);
    if (EditorHooks().makeSystemControls) {
        // The model and the widgets do not exist yet, so the hook can keep the dialog reference
        // but must not use them.
        m_systemControls = EditorHooks().makeSystemControls(*this);
    }
    MethodEditorView& view = *this;
    m_model = std::make_unique<MethodEditorModel>(view, method, methodName, clientOptions);
    BuildWindow();
    setWindowTitle(QString::fromStdString(m_model->Title()));
    if (m_ownerWindow) {
        // winId forces the native window into being; before that windowHandle would return null
        // and the call below would go through a null pointer.
        winId();
        if (QWindow* ownerHandle = m_ownerWindow->window()->windowHandle()) {
            windowHandle()->setTransientParent(ownerHandle);
        }
        // The dialog is not modal, so disabling the owner's window is what blocks input there
        // until EnableOwner releases it. This happens even if the owner has no native window to be
        // the transient parent.
        m_ownerWindow->setEnabled(false);
    }
    // Uses the same m_controls and id as ExchangeRunTime and CheckRunTimeField, and is in place
    // before Initialize starts the model.
    method.RunTime.Associate(&m_controls, kRunTime);
    m_model->Initialize();
    show();
    raise();
    // Queued, so the activation waits for the event loop, after the constructor has returned; by
    // then the model may be busy and the window is left as it is. With `this` as context, Qt drops
    // the call if the dialog is gone.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_model->Busy()) activateWindow();
        },
        Qt::QueuedConnection);
}

MethodEditorDialog::~MethodEditorDialog() {
    // The model first: it may still reach the pages through the view.
    m_model.reset();
    RemoveSheet();
}

void MethodEditorDialog::BuildWindow() {
    auto* column = new QWidget(this);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    for (int i = 0; i < kButtonPositionCount; ++i) {
        // Only the first button carries the group style, so the whole column forms one radio
        // group.
        uint32_t style = tolk::kAutoRadioButton | (i == 0 ? tolk::kGroupStyle : 0);
        auto* button = new CustomIconButton(style, column);
        tolk::SetControlId(button, kModuleButtons[static_cast<size_t>(i)]);
        button->LoadIconA(kModuleButtonBitmap, i + 1, QSize(kButtonImageSize, kButtonImageSize));
        // The button reports its control id, which RunCommand turns back into a slot through
        // kModuleButtons.
        connect(button, &CustomIconButton::parentClicked, this,
                [this](unsigned int clicked) { OnCommand(clicked); });
        columnLayout->addWidget(button);
        m_buttons[i] = button;
    }
    CustomIconButton::SetHovering(true);
    columnLayout->addStretch(1);

    m_title = new Label(QString(), tolk::kStaticCenter, this);
    tolk::SetControlId(m_title, kTitle);
    m_runTime = new QLineEdit(this);
    tolk::SetControlId(m_runTime, kRunTime);
    m_runTime->setMaximumWidth(80);
    m_runTime->installEventFilter(this);
    auto* runTimeRow = new QHBoxLayout;
    runTimeRow->addWidget(new QLabel(tr("Run Time:"), this));
    runTimeRow->addWidget(m_runTime);
    runTimeRow->addWidget(new QLabel(tr("min"), this));
    runTimeRow->addStretch(1);

    m_pageArea = new QWidget(this);
    m_pageArea->setMinimumSize(kPageAreaSize);
    auto* pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_placeholder = new QWidget(m_pageArea);
    tolk::SetControlId(m_placeholder, kPlaceholder);
    pageLayout->addWidget(m_placeholder);

    m_systemArea = new QWidget(this);
    // Takes no room until SetSystemControlsHeight opens it for the system controls.
    m_systemArea->setFixedHeight(0);

    auto* right = new QVBoxLayout;
    right->addWidget(m_title);
    right->addLayout(runTimeRow);
    right->addWidget(m_systemArea);
    right->addWidget(m_pageArea, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(column);
    body->addLayout(right, 1);

    m_modify = MakeButton(tr("Modify"), kModify, this);
    m_modify->hide();
    m_config = MakeButton(tr("Config"), kConfig, this);
    m_ok = MakeButton(tr("OK"), kOk, this);
    m_ok->setDefault(true);
    m_cancel = MakeButton(tr("Cancel"), kCancel, this);
    // The filter sees the press and release themselves; `clicked` alone would tell the model of
    // Cancel only after the button is let go.
    m_cancel->installEventFilter(this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_modify);
    bottom->addWidget(m_config);
    bottom->addStretch(1);
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);
    for (QPushButton* button : {m_modify, m_config, m_ok, m_cancel}) {
        const unsigned int id = tolk::ControlId(button);
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    }

    auto* menuBar = new QMenuBar(this);
    m_systemMenu = menuBar->addMenu(tr("&System"));
    // Filled anew each time it opens, so the items and check marks follow the current state.
    connect(m_systemMenu, &QMenu::aboutToShow, this, [this] { FillSystemMenu(); });
    connect(m_systemMenu, &QMenu::triggered, this,
            [this](QAction* action) { OnSysCommand(action->data().toInt()); });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(body, 1);
    layout->addLayout(bottom);
    // Without an image on the first button the window keeps its default icon. The return ends the
    // method, so further set-up belongs above it.
    if (!m_buttons[0]->ImageCount()) return;
    setWindowIcon(QIcon(QPixmap::fromImage(
        QImage(":/bitmaps/233").copy(0, 0, kButtonImageSize, kButtonImageSize))));
}

QPushButton* MethodEditorDialog::Button(unsigned int id) const {
    switch (id) {
        case kOk:
            return m_ok;
        case kCancel:
            return m_cancel;
        case kConfig:
            return m_config;
        case kModify:
            return m_modify;
        default:
            return nullptr;
    }
}

void MethodEditorDialog::OnCommand(unsigned int id) {
    Report([this, id] { RunCommand(id); });
}

void MethodEditorDialog::Report(const std::function<void()>& handler) {
    try {
        // Exceptions must not travel through Qt's event loop, so handlers started by a signal end
        // here. Only those derived from std::exception are caught.
        handler();
    } catch (const std::exception& error) {
        tolk::ShowMessageBox(error.what(), "", tolk::MessageBoxIcon::Error);
    }
}

void MethodEditorDialog::RunCommand(unsigned int id) {
    switch (id) {
        case kOk:
            m_model->OnOK();
            return;
        case kCancel:
            m_model->OnCancel();
            return;
        case kConfig:
            m_model->OnConfig();
            return;
        case kModify:
            if (EditorHooks().modify) EditorHooks().modify(*this);
            return;
        default:
            break;
    }
    // The position in kModuleButtons is the slot number: 3 goes to OnPumpButton, 4 (the Rivok
    // organizer) to OnModuleButton. An unknown id gives a negative position and is ignored.
    const int position = tolk::IndexOfControl(kModuleButtons, id);
    if (position < 0) return;
    if (position < kPumpButtonPositionCount) {
        m_model->OnPumpButton(position);
    } else {
        m_model->OnModuleButton(position);
    }
}

// QDialog would hide the window here. The base is not called, so the model decides, and hiding is
// left to EndEdit.
void MethodEditorDialog::accept() {
    OnCommand(kOk);
}

// Escape and the window's close box arrive here through QDialog and are treated like the Cancel
// button.
void MethodEditorDialog::reject() {
    OnCommand(kCancel);
}

void MethodEditorDialog::SetSystemControlsHeight(int pixels) {
    m_systemArea->setFixedHeight(std::max(pixels, 0));
}

QMenu& MethodEditorDialog::SystemMenu() {
    // Filled here as well, since a caller that takes the menu without opening it would not trigger
    // aboutToShow.
    FillSystemMenu();
    return *m_systemMenu;
}

void MethodEditorDialog::FillSystemMenu() {
    // clear deletes the actions the menu owns, so pointers to items of an earlier filling must not
    // be kept.
    m_systemMenu->clear();
    m_systemMenu->addAction(tr("Configuration..."))->setData(kConfigurationCommand);
    if (EditorHooks().buildSystemMenu) EditorHooks().buildSystemMenu(*this, *m_systemMenu);
}

void MethodEditorDialog::OnSysCommand(int command) {
    Report([this, command] {
        // The configuration item is the model's business; other numbers go to the hook, which has
        // to ignore those it does not know.
        if (command == kConfigurationCommand) {
            m_model->OnSystemCommand(command);
        } else if (EditorHooks().systemCommand) {
            EditorHooks().systemCommand(*this, command);
        }
    });
}

void MethodEditorDialog::SystemFieldChanged(unsigned int id) {
    if (!m_systemControls) return;
    // An edit field is only recorded, as its text may be half typed, whereas a choice is complete
    // at once and goes straight to the model.
    switch (m_systemControls->KindOf(id)) {
        case EditorSystemControls::FieldKind::Edit:
            m_systemControls->RecordChange(id);
            break;
        case EditorSystemControls::FieldKind::Choice:
            Report([this, id] { m_model->OnChoiceChanged(id); });
            break;
        case EditorSystemControls::FieldKind::None:
            break;
    }
}

void MethodEditorDialog::SystemFieldLeft(unsigned int id) {
    if (!m_systemControls || !m_model->CheckOnLeaving()) return;
    if (m_systemControls->KindOf(id) != EditorSystemControls::FieldKind::Edit) return;
    // Queued, so the message box of CheckSystemField does not open in the middle of the focus
    // change that led here.
    QMetaObject::invokeMethod(
        this, [this, id] { CheckSystemField(id); }, Qt::QueuedConnection);
}

void MethodEditorDialog::CheckSystemField(unsigned int id) {
    std::string message;
    // A true result means that the value is accepted; otherwise `message` holds the text to show.
    if (!m_systemControls || m_systemControls->ValidateControl(id, message)) return;
    tolk::ShowMessageBox(message, "Out of Range", tolk::MessageBoxIcon::Warning);
    // Puts the user back into the rejected field with its text selected, so that typing replaces
    // it.
    if (auto* edit = qobject_cast<QLineEdit*>(tolk::FindControl(m_systemArea, id))) {
        edit->selectAll();
        edit->setFocus(Qt::OtherFocusReason);
    }
}

bool MethodEditorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_runTime && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A box or menu taking the focus is no leaving of the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Queued, so a press on Cancel that took the focus reaches OnCancelPressed before the
            // model deals with the field.
            QMetaObject::invokeMethod(
                this, [this] { m_model->OnRunTimeFieldLeft(); }, Qt::QueuedConnection);
        }
    } else if (watched == m_cancel && (event->type() == QEvent::MouseButtonPress ||
                                       event->type() == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool press = event->type() == QEvent::MouseButtonPress;
        // A release inside the button is followed by `clicked` and so by OnCancel. A release
        // outside gives no click, so the model has to be told separately that the press came to
        // nothing.
        if (mouse->button() == Qt::LeftButton && press) {
            m_model->OnCancelPressed();
        } else if (mouse->button() == Qt::LeftButton &&
                   !m_cancel->rect().contains(mouse->position().toPoint())) {
            m_model->OnCancelReleasedOutside();
        }
    }
    // The filter only watches; the events still reach the field and the button.
    return QDialog::eventFilter(watched, event);
}

std::vector<EditorPage*> MethodEditorDialog::PagesOf(int slot) const {
    // The pointers are borrowed from m_pages and hold only until DeletePages clears the slot.
    std::vector<EditorPage*> pages;
    for (const auto& page : m_pages[slot]) pages.push_back(page.get());
    return pages;
}

// MethodEditorView

bool MethodEditorDialog::HasWindow() const {
    return isVisible();
}

void MethodEditorDialog::ExchangeRunTime(bool save, float& runTime) {
    CDataExchange exchange(&m_controls, save);
    DDX_HalvorXmlFloat(&exchange, kRunTime, runTime);
}

void MethodEditorDialog::CheckRunTimeField() {
    // Reading into a scratch variable checks the field without changing the method's run time.
    float scratch = 0;
    GetHalvorXmlFloat(m_controls.Control(kRunTime), scratch);
}

void MethodEditorDialog::CheckButton(int slot) {
    // Sets every button, so exactly one is checked for a valid slot and none for a value such as
    // -1.
    for (int i = 0; i < kButtonPositionCount; ++i)
        m_buttons[i]->State().SetCheck(i == slot ? 1 : 0);
}

void MethodEditorDialog::EnablePumpButtons(bool enable) {
    for (int i = 0; i < kPumpButtonPositionCount; ++i) m_buttons[i]->setEnabled(enable);
}

void MethodEditorDialog::ShowSlotButtons(const EditorSlots& records) {
    const QSize size(kButtonImageSize, kButtonImageSize);
    for (int i = 0; i < kButtonPositionCount; ++i) {
        CustomIconButton* button = m_buttons[i];
        // A generic pump brings its own image file. Other pump buttons reload their standard image
        // each time, because they may still show that of a generic pump; the module buttons do so
        // only when they do not hold exactly one image.
        if (records[i].kind == kGenericPump && records[i].present) {
            const QImage image(QString::fromStdString(records[i].imageFile));
            button->LoadIconA(&image, 0, size);
        } else if (button->ImageCount() != 1 || i < kPumpButtonPositionCount) {
            button->LoadIconA(kModuleButtonBitmap, i + 1, size);
        }
        button->setVisible(i == 0 || records[i].present);
        // Cleared first, because SlotToolTips returns nothing for absent slots and an old text
        // would remain.
        button->setToolTip(QString());
    }
    for (const SlotToolTip& tip : SlotToolTips(records)) {
        m_buttons[tip.slot]->setToolTip(QString::fromStdString(tip.text));
    }
}

int MethodEditorDialog::ActivePage() const {
    // -1 stands for no sheet; ShowPages accepts it and then selects no page.
    return m_sheet ? m_sheet->currentIndex() : -1;
}

void MethodEditorDialog::RemoveSheet() {
    if (!m_sheet) return;
    // The pages stay with their slots, hidden, until the slot is shown again.
    for (int i = m_sheet->count() - 1; i >= 0; --i) {
        QWidget* page = m_sheet->widget(i);
        // Going from the last tab to the first keeps the remaining indexes valid while tabs are
        // removed.
        m_sheet->removeTab(i);
        page->hide();
        // As children of the sheet the pages would be deleted with it, while m_pages still refers
        // to them.
        page->setParent(this);
    }
    // replaceWidget hands back the layout item of the sheet, which the caller must delete; the
    // sheet itself is a separate object and is deleted next.
    delete m_pageArea->layout()->replaceWidget(m_sheet, m_placeholder);
    delete m_sheet;
    m_sheet = nullptr;
    m_placeholder->hide();
}

void MethodEditorDialog::DeletePages(int slot) {
    m_pages[slot].clear();
}

void MethodEditorDialog::ShowPages(int slot, int kind, int activePage) {
    // The generic pump page shares the page area with the sheet, so it has to give way.
    if (m_genericPage && m_genericPage->Window()) m_genericPage->Window()->hide();
    // New pages are appended to those the slot already has. A kind without page classes adds none
    // and so shows the kept pages again; for a fresh set, DeletePages must come first.
    for (const std::string& className : PageClassesOf(kind)) {
        EditorPage* page = MakeEditorPage(className, *this, ClientOptions(), slot);
        if (page) m_pages[slot].emplace_back(page);
    }
    if (m_pages[slot].empty()) return;
    // m_sheet is overwritten, so an earlier sheet has to be gone through RemoveSheet by now.
    m_sheet = new ChildSheet(true, 0);
    for (const auto& page : m_pages[slot]) m_sheet->AddPage(page.get(), page->windowTitle());
    if (!m_sheet->Create(m_placeholder)) {
        // Reset before throwing, so that ActivePage and the destructor find no half-made sheet.
        delete m_sheet;
        m_sheet = nullptr;
        ThrowSheetError();
    }
    // An index outside the tabs, for instance one remembered from a longer set of pages, is
    // ignored.
    if (activePage >= 0 && activePage < m_sheet->count()) m_sheet->setCurrentIndex(activePage);
    m_sheet->show();
    m_sheet->update();
}

bool MethodEditorDialog::CompletePages(int slot) {
    for (const auto& page : m_pages[slot]) {
        // Stops at the first page that refuses; the pages after it are not asked.
        if (!page->CompleteEdit()) return false;
    }
    return true;
}

GenericPumpPage* MethodEditorDialog::GetGenericPumpPage(bool create) {
    // With `create` the result is never null: a missing hook, page or window throws. Without it
    // the page is returned as it stands, null if none was made.
    if (create && !m_genericPage) {
        if (EditorHooks().makeGenericPumpPage) {
            m_genericPage = EditorHooks().makeGenericPumpPage(*this, ClientOptions());
        }
        if (!m_genericPage || !m_genericPage->Window()) {
            // Dropped before throwing, so a later call tries again instead of using a page without
            // a window.
            m_genericPage.reset();
            ThrowSheetError();
        }
        m_pageArea->layout()->addWidget(m_genericPage->Window());
    }
    if (create) {
        m_placeholder->hide();
        m_genericPage->Window()->show();
    }
    return m_genericPage.get();
}

void MethodEditorDialog::DeleteGenericPumpPage() {
    m_genericPage.reset();
}

void MethodEditorDialog::ShowCaption(const std::string& caption) {
    m_title->SetText(QString::fromStdString(caption));
    m_title->SetFontSize(12);
    m_title->SetVerticalAlignment(tolk::kAlignVCenter);
    m_title->show();
}

void MethodEditorDialog::EnableOwner(bool enable) {
    if (m_ownerWindow) m_ownerWindow->setEnabled(enable);
}

void MethodEditorDialog::EndEdit(bool ok) {
    // Hidden before the owner hears of the end, and nothing in the dialog is touched after
    // EditEnded returns.
    hide();
    if (m_owner) m_owner->EditEnded(*this, ok);
}

bool MethodEditorDialog::RunSystemConfiguration(int clientOptions, int pumpCount) {
    const auto& run = EditorHooks().runSystemConfiguration;
    // Without a hook the result is false, the same as when the hook itself returns false.
    return run && run(*this, clientOptions, pumpCount);
}

void MethodEditorDialog::ApplySettings() {
    if (EditorHooks().applySettings) EditorHooks().applySettings(*this);
}

void MethodEditorDialog::ReconcileMethod() {
    if (EditorHooks().reconcileMethod) EditorHooks().reconcileMethod(*this);
}
