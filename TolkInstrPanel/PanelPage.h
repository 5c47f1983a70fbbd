// The page of a panel's view: every navigation asks the panel first, which
// keeps "app:" addresses as commands.
#pragma once

#include <QWebEnginePage>

class CHtmlCtrl;

namespace tolk {

// The scheme of the panel's command links.
inline const QByteArray kPanelScheme = "app";

class PanelPage : public QWebEnginePage {
    Q_OBJECT

public:
    PanelPage(CHtmlCtrl& panel, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    CHtmlCtrl& m_panel;
};

}  // namespace tolk
