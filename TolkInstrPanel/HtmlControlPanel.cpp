/*
 * Joins the panel's logic in CHtmlCtrl to its Qt windows. The windows come from the first base
 * class, so they exist before CHtmlCtrl receives a reference to them and outlast it on
 * destruction.
 */
#include "TolkInstrPanel/HtmlControlPanel.h"

#include <QWebEngineUrlScheme>

#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkInstrPanel/PanelPage.h"
#include "TolkInstrPanel/QtPanelWindows.h"

namespace tolk {

void RegisterPanelScheme() {
    QWebEngineUrlScheme scheme(kPanelScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

PanelWindowsHolder::PanelWindowsHolder() : windows(std::make_unique<QtPanelWindows>()) {}

PanelWindowsHolder::~PanelWindowsHolder() = default;

}  // namespace tolk

CHtmlControlPanel::CHtmlControlPanel() : CHtmlControlPanel(nullptr) {}

CHtmlControlPanel::CHtmlControlPanel(IUnknown* controlObject) : CHtmlCtrl(*windows, controlObject) {
    windows->SetPanel(*this);
}

CHtmlControlPanel::~CHtmlControlPanel() {
    // The windows keep only a guarded pointer, so this deletes nothing when the dialog has already
    // taken the view with it.
    delete windows->View();
}

int CHtmlControlPanel::CreateFromStatic(unsigned int id, QWidget* parent) {
    if (parent == nullptr) return 0;
    // Must come first: without a dialog the windows report an empty rectangle and refuse to create
    // the view.
    windows->SetDialog(parent);
    tolk::WidgetControls controls(parent);
    return CHtmlCtrl::CreateFromStatic(id, controls) ? 1 : 0;
}

void CHtmlControlPanel::LoadPage(const char* address) {
    if (address != nullptr) CHtmlCtrl::LoadPage(address);
}

QWebEngineView* CHtmlControlPanel::View() const {
    return windows->View();
}
