// The panel's windows in Qt: the static of a dialog is replaced by a
// QWebEngineView whose page asks the panel before every navigation, and the
// page's script is reached through a web channel.
#pragma once

#include <QPointer>
#include <QWebEngineView>

#include "TolkInstr/panel/HtmlControlPanel.h"

class QWebChannel;

namespace tolk {

class QtPanelWindows : public HtmlPanelWindows {
public:
    // The panel whose decisions the view follows; set before the first
    // window is made.
    void SetPanel(CHtmlCtrl& panel) { m_panel = &panel; }
    // The dialog whose static the next CreateFromStatic takes over.
    void SetDialog(QWidget* dialog) { m_dialog = dialog; }

    PanelRect RectInParent(DialogControl& control) override;
    void Destroy(DialogControl& control) override;
    bool Create(DialogControls& parent, unsigned int id, const PanelRect& rect) override;
    void Navigate(const std::string& address) override;

    QWebEngineView* View() const { return m_view; }

private:
    // After a load: the panel hands a local page its control object.
    void Loaded(bool ok);

    CHtmlCtrl* m_panel = nullptr;
    QPointer<QWidget> m_dialog;
    QPointer<QWebEngineView> m_view;
    QWebChannel* m_channel = nullptr;  // the page's
};

}  // namespace tolk
