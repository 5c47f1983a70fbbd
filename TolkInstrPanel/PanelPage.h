// The page of a panel's view: every navigation passes the panel's "app:"
// filter first.
#pragma once

#include <QWebEnginePage>

class CHtmlControlPanel;

namespace tolk {

class PanelPage : public QWebEnginePage {
    Q_OBJECT

public:
    PanelPage(CHtmlControlPanel& panel, QObject* parent);

    // Applies the "app:" filter to `address`: true when it is a command,
    // which the panel has then been given.
    bool TakeAppCommand(const QString& address);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    CHtmlControlPanel& m_panel;
};

}  // namespace tolk
