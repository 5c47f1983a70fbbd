#include "TolkInstrPanel/QtPanelWindows.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkInstrPanel/ControlObjectBridge.h"
#include "TolkInstrPanel/PanelPage.h"

namespace tolk {

namespace {

// The name under which page script finds the control object.
const QString kControlObjectName = QStringLiteral("controlObject");

// Requests for "app:" that get past the navigation filter (an image or a
// frame's source) find nothing.
class RefusingSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};

// Without a handler the engine ends an "app:" navigation itself, before the
// page's filter sees it.
void InstallSchemeHandler(QWebEngineProfile& profile) {
    if (profile.urlSchemeHandler(kPanelScheme) == nullptr) {
        profile.installUrlSchemeHandler(kPanelScheme, new RefusingSchemeHandler(&profile));
    }
}

bool IsLocalPage(const QUrl& url) {
    return url.scheme() == QLatin1String("file") || url.scheme() == QLatin1String("qrc");
}

// The page's script as the panel calls it: Qt's client side of the web
// channel, then the call of the function with the control object when the
// page defines it. The call is made in the page, after the channel has
// connected; whether the page defines the function is not known here.
class ChannelPageScript : public PageScript {
public:
    ChannelPageScript(QWebEnginePage& page, QWebChannel& channel)
        : m_page(page), m_channel(channel) {}

    bool CallFunction(const std::string& name, IUnknown* argument) override {
        QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        if (!client.open(QIODevice::ReadOnly)) return false;
        if (QObject* old = m_channel.registeredObjects().value(kControlObjectName)) {
            m_channel.deregisterObject(old);
            delete old;
        }
        m_channel.registerObject(kControlObjectName, new ControlObjectBridge(argument, &m_channel));
        m_page.setWebChannel(&m_channel);
        const QString function = QString::fromStdString(name);
        m_page.runJavaScript(QString::fromUtf8(client.readAll()) +
                             QStringLiteral("\n;(function () {\n"
                                            "  if (typeof %1 !== 'function') return;\n"
                                            "  new QWebChannel(qt.webChannelTransport, "
                                            "function (channel) {\n"
                                            "    %1(channel.objects.%2);\n"
                                            "  });\n"
                                            "})();\n")
                                 .arg(function, kControlObjectName));
        return true;
    }

private:
    QWebEnginePage& m_page;
    QWebChannel& m_channel;
};

}  // namespace

PanelRect QtPanelWindows::RectInParent(DialogControl& control) {
    QWidget* widget = WidgetOf(control);
    if (widget == nullptr || m_dialog == nullptr) return {};
    const QPoint topLeft = widget->mapTo(m_dialog, QPoint(0, 0));
    return {topLeft.x(), topLeft.y(), topLeft.x() + widget->width(),
            topLeft.y() + widget->height()};
}

void QtPanelWindows::Destroy(DialogControl& control) {
    delete WidgetOf(control);
}

bool QtPanelWindows::Create(DialogControls&, unsigned int id, const PanelRect& rect) {
    if (m_dialog == nullptr || m_panel == nullptr) return false;
    delete m_view;
    m_view = new QWebEngineView(m_dialog);
    auto* page = new PanelPage(*m_panel, m_view);
    InstallSchemeHandler(*page->profile());
    m_channel = new QWebChannel(page);
    // Each load starts without the channel: only a local page gets it back.
    QObject::connect(page, &QWebEnginePage::loadStarted, page,
                     [page] { page->setWebChannel(nullptr); });
    QObject::connect(page, &QWebEnginePage::loadFinished, page, [this](bool ok) { Loaded(ok); });
    m_view->setPage(page);
    SetControlId(m_view, id);
    m_view->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    m_view->show();
    return true;
}

void QtPanelWindows::Navigate(const std::string& address) {
    if (m_view != nullptr) m_view->page()->load(QUrl(QString::fromStdString(address)));
}

void QtPanelWindows::Loaded(bool ok) {
    if (!ok || m_view == nullptr || !IsLocalPage(m_view->page()->url())) return;
    ChannelPageScript script(*m_view->page(), *m_channel);
    m_panel->OnDocumentComplete(script);
}

}  // namespace tolk
