#include "TolkInstrPanel/PanelPage.h"

#include "TolkInstrPanel/HtmlControlPanel.h"

namespace tolk {

PanelPage::PanelPage(CHtmlControlPanel& panel, QObject* parent)
    : QWebEnginePage(parent), m_panel(panel) {}

bool PanelPage::TakeAppCommand(const QString& address) {
    const std::string text = address.toStdString();
    if (text.size() < 4 ||
        QString::fromStdString(text.substr(0, 4)).compare("app:", Qt::CaseInsensitive) != 0) {
        return false;
    }
    m_panel.OnAppCmd(text.c_str() + 4);
    return true;
}

bool PanelPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    return !TakeAppCommand(url.toString());
}

}  // namespace tolk
