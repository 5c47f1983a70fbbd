#include "TolkInstrPanel/HtmlControlPanel.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QWidget>

#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkInstrPanel/ControlObjectBridge.h"
#include "TolkInstrPanel/PanelPage.h"

namespace tolk {

namespace {

const QByteArray kAppScheme = "app";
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
    if (profile.urlSchemeHandler(kAppScheme) == nullptr) {
        profile.installUrlSchemeHandler(kAppScheme, new RefusingSchemeHandler(&profile));
    }
}

bool IsLocalPage(const QUrl& url) {
    return url.scheme() == QLatin1String("file") || url.scheme() == QLatin1String("qrc");
}

// Qt's client side of the web channel, followed by the call of the page's
// SetCtrlPanel with the control object when the page defines it.
QString HandOverScript() {
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!client.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(client.readAll()) +
           QStringLiteral(
               "\n;(function () {\n"
               "  if (typeof SetCtrlPanel !== 'function') return;\n"
               "  new QWebChannel(qt.webChannelTransport, function (channel) {\n"
               "    SetCtrlPanel(channel.objects.%1);\n"
               "  });\n"
               "})();\n")
               .arg(kControlObjectName);
}

}  // namespace

void RegisterPanelScheme() {
    QWebEngineUrlScheme scheme(kAppScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

}  // namespace tolk

CHtmlControlPanel::CHtmlControlPanel() = default;

CHtmlControlPanel::CHtmlControlPanel(IUnknown* controlObject) : m_controlObject(controlObject) {}

CHtmlControlPanel::~CHtmlControlPanel() {
    // The page calls back into this object: it must not outlive it.
    delete m_view;
}

int CHtmlControlPanel::CreateFromStatic(unsigned int id, QWidget* parent) {
    QWidget* placeholder = parent != nullptr ? tolk::FindControl(parent, id) : nullptr;
    if (placeholder == nullptr) return 0;
    const QRect rectangle(placeholder->mapTo(parent, QPoint(0, 0)), placeholder->size());
    delete placeholder;

    delete m_view;
    m_view = new QWebEngineView(parent);
    auto* page = new tolk::PanelPage(*this, m_view);
    tolk::InstallSchemeHandler(*page->profile());
    if (m_controlObject != nullptr) {
        auto* channel = new QWebChannel(page);
        channel->registerObject(tolk::kControlObjectName,
                                new tolk::ControlObjectBridge(m_controlObject, channel));
    }
    QObject::connect(page, &QWebEnginePage::loadStarted, page,
                     [page] { page->setWebChannel(nullptr); });
    QObject::connect(page, &QWebEnginePage::loadFinished, page,
                     [this](bool ok) { PageLoaded(ok); });
    m_view->setPage(page);
    tolk::SetControlId(m_view, id);
    m_view->setGeometry(rectangle);
    m_view->show();
    return 1;
}

void CHtmlControlPanel::LoadPage(const char* address) {
    if (m_view == nullptr || address == nullptr) return;
    auto* page = static_cast<tolk::PanelPage*>(m_view->page());
    const QString text = QString::fromUtf8(address);
    if (page->TakeAppCommand(text)) return;
    page->load(QUrl::fromUserInput(text));
}

void CHtmlControlPanel::OnAppCmd(const char*) {}

void CHtmlControlPanel::PageLoaded(bool ok) {
    if (!ok || m_controlObject == nullptr || m_view == nullptr) return;
    QWebEnginePage* page = m_view->page();
    if (!tolk::IsLocalPage(page->url())) return;
    auto* channel = page->findChild<QWebChannel*>();
    if (channel == nullptr) return;
    page->setWebChannel(channel);
    page->runJavaScript(tolk::HandOverScript());
}
