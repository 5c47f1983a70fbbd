/*
 * Hands each requested address to the panel as text and blocks the navigation when
 * OnBeforeNavigate returns true.
 */
#include "TolkInstrPanel/PanelPage.h"

#include "TolkInstr/panel/HtmlControlPanel.h"

namespace tolk {

PanelPage::PanelPage(CHtmlCtrl& panel, QObject* parent) : QWebEnginePage(parent), m_panel(panel) {}

bool PanelPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    return !m_panel.OnBeforeNavigate(url.toString().toStdString());
}

}  // namespace tolk
